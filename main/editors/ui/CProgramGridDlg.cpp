/*
 * Builds the table panel: a list with one identical entry per item of the selected window, icon
 * buttons to add, delete and reorder, and one CGridEditDlg per opened table, kept in m_editors.
 * Editors are matched to tables by the item reference they hold, and openEditor reuses a match
 * before creating a new one. A load refills the list, drops editors whose table is gone and
 * renders tables whose cells exist only in their files. writeOpenEditors saves each live editor
 * and returns the failure texts. Selecting an entry previews its table; adding one or
 * double-clicking it opens its editor.
 */
#include "CProgramGridDlg.h"

#include "AppPaths.h"
#include "CButtonST.h"
#include "CGridEditDlg.h"
#include "LanguageCatalog.h"
#include "PanelView.h"
#include "RichTextPageFiles.h"
#include "TableItem.h"
#include "TableItemGrid.h"
#include "ViewPreviews.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>

#include <algorithm>

namespace {

// Every entry shows this same text, so entries are told apart only by their position.
QString entryText()
{
    return GetLanguageString(QStringLiteral("IS_TEXT"));
}

} // namespace

// m_folder, the application directory, is handed to each editor and to renderMissing.
CProgramGridDlg::CProgramGridDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent), m_folder(GetAppDirectory())
{
    const int row = addWindowPart(kWindowIds, 0);
    m_tables = adopt(new QListWidget(this), IDC_TABLES);
    m_tables->setMinimumHeight(120);
    grid().addWidget(m_tables, row, 0, 1, 4);
    // Selection changes during fills and moves run under m_loading and do not preview.
    connect(m_tables, &QListWidget::currentRowChanged, this, [this](int entry) {
        if (!m_loading)
            OnSelectionChanged(entry);
    });
    connect(m_tables, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* entry) { OnDoubleClick(m_tables->row(entry)); });

    const struct
    {
        int id, icon;
        void (CProgramGridDlg::*run)();
    } actions[] = {{IDC_ADD, 271, &CProgramGridDlg::OnAdd},
                   {IDC_DELETE, 270, &CProgramGridDlg::OnDelete},
                   {IDC_UP, 274, &CProgramGridDlg::OnUp},
                   {IDC_DOWN, 275, &CProgramGridDlg::OnDown}};
    auto* buttons = new QHBoxLayout;
    for (const auto& action : actions) {
        auto* button = adopt(new CButtonST(this), action.id);
        button->SetIcon(action.icon);
        button->SetFaceColor(CButtonST::kToolFace);
        button->setFixedSize(28, 24);
        connect(button, &QPushButton::clicked, this, action.run);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid().addLayout(buttons, row + 1, 0, 1, 4);
    grid().setRowStretch(row + 2, 1);
    finishInit();
}

CProgramGridDlg::~CProgramGridDlg() = default;

// ---- the model ----

int CProgramGridDlg::itemCount() const
{
    return m_context.view.program().GetItemCount(selectedPage(), selectedWindow());
}

PlayItemRef CProgramGridDlg::itemAt(int entry) const
{
    PlayItemRef item;
    m_context.view.program().GetItem(item, selectedPage(), selectedWindow(), entry);
    return item;
}

int CProgramGridDlg::selectedEntry() const
{
    return m_tables->currentRow();
}

// Matching by item reference rather than index lets an editor stay with its table when entries are
// reordered.
CGridEditDlg* CProgramGridDlg::editorOf(int entry) const
{
    const PlayItemRef item = itemAt(entry);
    if (!item)
        return nullptr;
    const auto found = std::find_if(m_editors.begin(), m_editors.end(),
                                    [&](const CGridEditDlg* editor) { return editor->item() == item; });
    return found == m_editors.end() ? nullptr : *found;
}

// ---- sync ----

void CProgramGridDlg::SyncWindowData(int page, int window, int item, bool save)
{
    // A save ends after the base class; the list and editors are touched only on a load.
    PropertyPanel::SyncWindowData(page, window, item, save);
    if (save)
        return;
    // The list shows the loaded window's tables; the editors of tables that are gone with
    // their window or program close.
    fillList(page, window);
    dropOrphanEditors();
    // The tables of a program just read have their cells in their files only.
    if (window >= 0 && window < m_context.view.program().GetWindowCount(page))
        TableItemGrid::renderMissing(m_context.view.editProgram(), page, window, m_folder);
}

void CProgramGridDlg::fillList(int page, int window)
{
    m_loading = true;
    m_tables->clear();
    const int count = m_context.view.program().GetItemCount(page, window);
    for (int entry = 0; entry < count; ++entry)
        m_tables->addItem(entryText());
    m_tables->setCurrentRow(-1);
    m_loading = false;
}

void CProgramGridDlg::dropEditor(CGridEditDlg* editor)
{
    // The pointer is erased from m_editors before deletion, so the vector holds no deleted editor.
    m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), editor), m_editors.end());
    delete editor;
}

void CProgramGridDlg::dropOrphanEditors()
{
    // The loop runs over a copy, because dropEditor erases from m_editors.
    const std::vector<CGridEditDlg*> editors = m_editors;
    for (CGridEditDlg* editor : editors)
        if (editor->itemIndex() < 0) {
            // The table went with its window or program; nothing shows its picture again, and
            // what its editor still held is dropped with it (a save wrote it before, if the
            // operator wanted it kept).
            if (editor->item())
                TableItem::releaseRendering(*editor->item());
            dropEditor(editor);
        }
}

QStringList CProgramGridDlg::writeOpenEditors()
{
    QStringList failures;
    for (CGridEditDlg* editor : m_editors) {
        QString failure;
        // Editors whose table is gone are skipped, and each failed save adds its text to the
        // result.
        if (editor->itemIndex() >= 0 && !editor->saveTable(&failure))
            failures << failure;
    }
    return failures;
}

// ---- handlers ----

void CProgramGridDlg::markChanged()
{
    if (m_context.hooks.programChanged)
        m_context.hooks.programChanged();
}

CGridEditDlg* CProgramGridDlg::openEditor(int entry)
{
    CGridEditDlg* editor = editorOf(entry);
    if (!editor) {
        editor = new CGridEditDlg(m_context, entry, m_folder, this);
        m_editors.push_back(editor);
    }
    editor->show();
    editor->raise();
    return editor;
}

void CProgramGridDlg::OnAdd()
{
    const int page = selectedPage();
    const int window = selectedWindow();
    CProgramData& program = m_context.view.editProgram();
    // A missing window is detected by the count not changing, and the new item's index is the old
    // count.
    const int before = program.GetItemCount(page, window);
    program.AddItem(page, window, KindText, entryText());
    if (program.GetItemCount(page, window) == before)
        return; // no window is selected
    // A new table has a file of its own from the start.
    PlayItemRef added;
    program.GetItem(added, page, window, before);
    if (added)
        added->edit([](PLAYITEMINFO& item) { item.strReserved = RichTextPageFiles::newKey(); });
    m_tables->addItem(entryText());
    openEditor(before);
    markChanged();
}

void CProgramGridDlg::OnDelete()
{
    const int entry = selectedEntry();
    if (entry < 0 || entry >= itemCount())
        return;
    const PlayItemRef item = itemAt(entry);
    // The table's editor is dropped and its rendering released before the item is removed from the
    // list and the program.
    if (CGridEditDlg* editor = editorOf(entry))
        dropEditor(editor);
    TableItem::releaseRendering(*item);
    m_loading = true;
    delete m_tables->takeItem(entry);
    m_loading = false;
    m_context.view.editProgram().DeleteItem(selectedPage(), selectedWindow(), entry);
    markChanged();
}

void CProgramGridDlg::moveEntry(int from, int to)
{
    m_loading = true;
    QListWidgetItem* moved = m_tables->takeItem(from);
    m_tables->insertItem(to, moved);
    // Clearing the selection under m_loading means no preview runs, and the operator has to select
    // the moved entry again.
    m_tables->setCurrentRow(-1);
    m_loading = false;
    markChanged();
}

void CProgramGridDlg::OnUp()
{
    const int entry = selectedEntry();
    if (entry < 1 || entry >= itemCount())
        return;
    // The program item moves first, then its list entry follows through moveEntry.
    m_context.view.editProgram().MoveItemUp(selectedPage(), selectedWindow(), entry);
    moveEntry(entry, entry - 1);
}

void CProgramGridDlg::OnDown()
{
    const int entry = selectedEntry();
    if (entry < 0 || entry >= itemCount() - 1)
        return;
    m_context.view.editProgram().MoveItemDown(selectedPage(), selectedWindow(), entry);
    moveEntry(entry, entry + 1);
}

void CProgramGridDlg::OnDoubleClick(int entry)
{
    // Both the program's count and the list's count must cover the entry before an editor opens.
    if (entry < 0 || entry >= itemCount() || entry >= m_tables->count())
        return;
    openEditor(entry);
}

void CProgramGridDlg::OnSelectionChanged(int entry)
{
    // Only an entry that GetItem returns an item for is previewed.
    if (const PlayItemRef item = itemAt(entry))
        TableItem::preview(m_context.previews, m_context.view.program(), *item);
}
