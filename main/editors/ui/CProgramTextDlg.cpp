/*
 * Edits the rich-text window: the page list of the selected window, with add, delete, up, down,
 * per-page transparency and a preview. SyncWindowData loads the window part and refills the list
 * from the program. OnAdd gives each new page a fresh file key and opens CTextEditDlg through
 * `m_runEditor`. `m_openEditor` points at that editor only while it runs, so writeOpenEditor can
 * flush it. Each change calls the programChanged hook, and `m_loading` stops list changes made in
 * code from triggering a preview.
 */
#include "CProgramTextDlg.h"

#include "AppPaths.h"
#include "CButtonST.h"
#include "CTextEditDlg.h"
#include "LanguageCatalog.h"
#include "PanelView.h"
#include "TextPagePictures.h"
#include "TextPagePreview.h"
#include "ViewPreviews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kBackLabel = 3010;

} // namespace

// Page files start out in the application directory, and the default runner runs the editor
// modally with exec().
CProgramTextDlg::CProgramTextDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent), m_files(GetAppDirectory()),
      m_runEditor([](CTextEditDlg& editor) { editor.exec(); })
{
    int row = addWindowPart(kWindowIds, 0);
    m_pages = new QListWidget(this);
    adopt(m_pages, IDC_PAGES);
    m_pages->setMinimumHeight(90);
    grid().addWidget(m_pages, row, 0, 1, 4);
    connect(m_pages, &QListWidget::currentRowChanged, this, [this] {
        // Filling the list, or removing a row in code, moves the current row; the guard keeps that
        // from previewing.
        if (!m_loading)
            previewPage();
    });
    connect(m_pages, &QListWidget::itemDoubleClicked, this, [this] { OpenEditor(m_pages->currentRow()); });

    auto* buttons = new QHBoxLayout;
    // Each action pairs a control id, an icon id and the handler its button runs.
    const struct
    {
        int id, icon;
        void (CProgramTextDlg::*run)();
    } actions[] = {{IDC_ADD, 271, &CProgramTextDlg::OnAdd},
                   {IDC_DELETE, 270, &CProgramTextDlg::OnDelete},
                   {IDC_UP, 274, &CProgramTextDlg::OnUp},
                   {IDC_DOWN, 275, &CProgramTextDlg::OnDown}};
    for (const auto& action : actions) {
        auto* button = adopt(new CButtonST(this), action.id, true);
        button->SetIcon(action.icon);
        button->SetFaceColor(CButtonST::kToolFace);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, action.run);
    }
    // Two buttons of the form that do nothing.
    for (const int id : {IDC_UNUSED_1, IDC_UNUSED_2}) {
        auto* button = adopt(new QPushButton(this), id);
        button->setEnabled(false);
        button->hide();
    }
    grid().addLayout(buttons, row + 1, 0, 1, 4);
    row += 2;
    addLabel(kBackLabel, row, 0);
    addSwatch(IDC_BACKCOLOR, 0x000000, row, 1);
    QCheckBox* transparent = addCheck(IDC_TRANSPARENT, row, 2, 2);
    connect(transparent, &QCheckBox::clicked, this, [this] { onTransparent(); });
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

CProgramTextDlg::~CProgramTextDlg() = default;

int CProgramTextDlg::pageCount() const
{
    // Range checks use the program's item count, not the list's, so a list row with no item behind
    // it is ignored.
    return m_context.view.program().GetItemCount(selectedPage(), selectedWindow());
}

void CProgramTextDlg::changed()
{
    if (m_context.hooks.programChanged)
        m_context.hooks.programChanged();
}

void CProgramTextDlg::SyncWindowData(int page, int window, int item, bool save)
{
    // The base stores or loads the window part first; the rest runs only on a load of an existing
    // window.
    PropertyPanel::SyncWindowData(page, window, item, save);
    const CProgramData& program = m_context.view.program();
    if (save || window < 0 || window >= program.GetWindowCount(page))
        return;
    if (m_context.hooks.setLineType)
        m_context.hooks.setLineType(control<QComboBox>(kWindowIds.border)->currentIndex());
    m_context.view.refreshOutput();
    // Pictures are rendered for pages that lack one before the list is rebuilt.
    TextPagePictures::renderMissing(m_context.view.editProgram(), page, window, m_files);
    m_loading = true;
    m_pages->clear();
    for (int i = 0; i < program.GetItemCount(page, window); ++i) {
        PlayItemRef entry;
        program.GetItem(entry, page, window, i);
        // A null entry still adds an empty row, so row i keeps matching item i.
        m_pages->addItem(entry ? entry->load()->strPath : QString());
    }
    // No row is selected after a load, so nothing previews until the user picks a page.
    m_pages->setCurrentRow(-1);
    m_loading = false;
}

void CProgramTextDlg::OnAdd()
{
    const int page = selectedPage();
    const int window = selectedWindow();
    CProgramData& program = m_context.view.editProgram();
    if (window < 0 || window >= program.GetWindowCount(page))
        return;
    const QString name = GetLanguageString(QStringLiteral("IS_TEXT"));
    program.AddItem(page, window, KindText, name);
    // A new page has a file of its own from the start, so no other window's old position
    // file is ever read for it.
    PlayItemRef added;
    // The new item is the last one, at count - 1, where its key is set.
    program.GetItem(added, page, window, program.GetItemCount(page, window) - 1);
    if (added)
        added->edit([](PLAYITEMINFO& item) { item.strReserved = RichTextPageFiles::newKey(); });
    m_pages->addItem(name);
    changed();
    // Opens the editor on the row just added.
    if (m_pages->count() > 0)
        OpenEditor(m_pages->count() - 1);
}

void CProgramTextDlg::OpenEditor(int position)
{
    if (position < 0 || position >= pageCount())
        return;
    // The editor lives on the stack, so `m_openEditor` is cleared right after the runner returns.
    // With exec() that is when the editor closes; with a runner that returns at once the pointer
    // is cleared straight away.
    CTextEditDlg editor(m_context, position, m_files, m_pages, this);
    m_openEditor = &editor;
    m_runEditor(editor);
    m_openEditor = nullptr;
}

QStringList CProgramTextDlg::writeOpenEditor()
{
    QString failure;
    // With no editor open, or a successful write, the list is empty; otherwise it holds the one
    // failure reason.
    if (!m_openEditor || m_openEditor->writePage(&failure))
        return {};
    return {failure};
}

void CProgramTextDlg::OnDelete()
{
    const int s = m_pages->currentRow();
    if (s < 0 || s >= pageCount())
        return;
    PlayItemRef doomed;
    m_context.view.program().GetItem(doomed, selectedPage(), selectedWindow(), s);
    // The key is read before DeleteItem, since the item is gone afterwards.
    const QString key = doomed ? doomed->load()->strReserved : QString();
    // takeItem changes the current row, and the guard stops that change from previewing a
    // neighbour.
    m_loading = true;
    delete m_pages->takeItem(s);
    m_loading = false;
    m_context.view.editProgram().DeleteItem(selectedPage(), selectedWindow(), s);
    // Only the page's own file goes, and only while no saved program can name it; a file
    // named from the position alone may be another window's page and stays.
    if (RichTextPageFiles::mayWriteInPlace(key))
        m_files.remove(key);
    changed();
}

void CProgramTextDlg::OnUp()
{
    const int s = m_pages->currentRow();
    // Row 0 cannot move up; for example, s = 2 swaps the list row and the item with row 1.
    if (s < 1 || s >= pageCount())
        return;
    moveListEntry(m_pages, s, s - 1);
    m_context.view.editProgram().MoveItemUp(selectedPage(), selectedWindow(), s);
    changed();
}

void CProgramTextDlg::OnDown()
{
    const int s = m_pages->currentRow();
    // The last row cannot move down; with 3 pages, s = 2 returns.
    if (s < 0 || s >= pageCount() - 1)
        return;
    moveListEntry(m_pages, s, s + 1);
    m_context.view.editProgram().MoveItemDown(selectedPage(), selectedWindow(), s);
    changed();
}

void CProgramTextDlg::onTransparent()
{
    const int s = m_pages->currentRow();
    if (s < 0 || s >= pageCount())
        return;
    // The clicked signal fires after the toggle, so isChecked already holds the new state.
    const bool on = control<QCheckBox>(IDC_TRANSPARENT)->isChecked();
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, selectedPage(), selectedWindow(), s);
    if (!ref)
        return;
    ref->edit([on](PLAYITEMINFO& item) { item.bTransparent = on ? 1 : 0; });
    changed();
    // Previewing also reloads the check from the item just edited.
    previewPage();
}

void CProgramTextDlg::previewPage()
{
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, selectedPage(), selectedWindow(), m_pages->currentRow());
    if (!ref)
        return;
    m_loading = true;
    control<QCheckBox>(IDC_TRANSPARENT)->setChecked(ref->load()->bTransparent != 0);
    m_loading = false;
    // Plays the selected page in preview with Stop::AllPlayers.
    TextPagePreview::play(m_context.previews, m_context.view.program(), selectedPage(), selectedWindow(),
                          m_pages->currentRow(), TextPagePreview::Stop::AllPlayers);
}
