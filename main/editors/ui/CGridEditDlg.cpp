/*
 * A dialog that edits a table item's cells in a grid and keeps the item's file and picture in step
 * with them. The constructor fetches the item, builds the grid and the toolbar, then loads the
 * table file named by the item's key and records its encoded state in m_written. Each format
 * change or cell edit formats the selection taken from grid notices, renders the grid into the
 * item's picture, previews it, and reports a program change when the state differs from m_written.
 * Closing renders and saves. A save writes only a changed table or one without a file, and it uses
 * a new key when the old file may belong to a saved program.
 */
#include "CGridEditDlg.h"

#include "AtomicFile.h"
#include "CButtonST.h"
#include "CFontComboBox.h"
#include "CGridCtrl.h"
#include "CGridInsertDlg.h"
#include "ColorChoice.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "PanelLists.h"
#include "PanelView.h"
#include "Prompter.h"
#include "RichTextPageFiles.h"
#include "TableItem.h"
#include "TableItemFile.h"
#include "TableItemGrid.h"
#include "TablesLog.h"
#include "ViewPreviews.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kRows = 14;
constexpr int kColumns = 7;
constexpr int kHeadingWidth = 30;
constexpr int kHeadingHeight = 25;
constexpr int kRowHeight = 25;
constexpr int kColumnWidth = 75;
constexpr int kMaxFaceLength = 31;
// Single line, vertically centred, no prefix; aligned left, centred or right.
constexpr std::uint32_t kAlignLeft = 0x824;
constexpr std::uint32_t kAlignCenter = 0x825;
constexpr std::uint32_t kAlignRight = 0x826;
// A new column: centred, vertically centred, single line.
constexpr std::uint32_t kNewColumnFormat = 0x25;
constexpr int kControlsTop = 8;
constexpr int kButtonSize = 24;

// Columns are numbered from one: 1 gives "A", 26 gives "Z", 27 gives "AA" and 28 gives "AB".
// Column 0 gives an empty string.
QString columnLetter(int col)
{
    // Columns past "Z" go on as spreadsheets do ("AA", "AB" ...), so no heading repeats.
    QString letters;
    // Subtracting one before each step makes the digits run from 1 to 26 rather than 0 to 25, so
    // there is no zero letter. For 27, the remainder 0 gives "A", then n becomes 1, which gives
    // another "A".
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

} // namespace

CGridEditDlg::CGridEditDlg(PanelContext& context, int item, const QString& folder, QWidget* parent)
    : QDialog(parent), m_context(context), m_folder(folder)
{
    // Every step that uses the item checks m_item first, so a dialog without an item still edits
    // its grid but never saves it.
    m_context.view.program().GetItem(m_item, m_context.view.selectedPage(), m_context.view.selectedWindow(),
                                     item);
    setWindowTitle(QStringLiteral("Table"));
    resize(530, 370);
    buildGrid();
    buildControls();
    LocalizeDialog(this, kDialogId);
    // loadTable runs last because it fills the grid and the colour swatches built above.
    loadTable();
}

void CGridEditDlg::loadTable()
{
    if (!m_item)
        return;
    // The file is named by the item's key in strReserved and lives within m_folder.
    const QString path = TableItemFile::pathFor(m_folder, m_item->load()->strReserved);
    TableContent content;
    const TableItemFile::ReadResult read = TableItemFile::load(path, content);
    // A refused file is remembered in m_unreadable, so saveTable does not write over it in place.
    // The warning is shown once, here.
    if (read.status == TableItemFile::Status::Refused) {
        m_unreadable = path;
        qCWarning(lcTables) << "the table file" << path << "cannot be read:" << read.reason;
        Prompter::instance().message(
            GetLanguageString(QStringLiteral("IS_TABLE_UNREADABLE")).arg(path, read.reason), QString(),
            MessageButtons::Ok, MessageIcon::Warning);
    }
    // The read's permissions are kept so a saved table grants the same access as the file it came
    // from.
    m_sourcePermissions = read.permissions;
    if (read.status == TableItemFile::Status::Read) {
        TableItemGrid::apply(content, *m_grid);
        m_crText = content.textColour;
        m_crBack = content.backColour;
        paintSwatch(IDC_TEXTCOLOR, m_crText);
        paintSwatch(IDC_BACKCOLOR, m_crBack);
        m_grid->Refresh();
    }
    // An empty table is what a missing or unreadable file gives.
    m_written = tableState();
}

QByteArray CGridEditDlg::tableState() const
{
    // The state is captured with a null size, so resizing the dialog alone never counts as a
    // change.
    return TableItemFile::encode(TableItemGrid::capture(*m_grid, m_crText, m_crBack, QSize()));
}

bool CGridEditDlg::tableToWrite(const QString& key) const
{
    // Any change since the last load or save needs a write.
    if (tableState() != m_written)
        return true;
    // Unchanged, a table is written only to get its file: a new table (its key made in this
    // run and in no saved program).
    return RichTextPageFiles::mayWriteInPlace(key) &&
           !QFileInfo::exists(TableItemFile::pathFor(m_folder, key));
}

void CGridEditDlg::reportNotSaved(const QString& path, const QString& error, QString* failure)
{
    // A caller that gathers failures passes `failure` and receives the text; otherwise a prompt
    // shows it.
    const QString text = GetLanguageString(QStringLiteral("IS_TABLE_NOT_SAVED")).arg(path, error);
    if (failure)
        *failure = text;
    else
        Prompter::instance().message(text, QString(), MessageButtons::Ok, MessageIcon::Error);
}

bool CGridEditDlg::saveTable(QString* failure)
{
    if (!m_item)
        return false;
    // The key before this save; keyForEdit decides whether it can be written in place.
    const QString current = m_item->load()->strReserved;
    if (!tableToWrite(current))
        return true;
    // A file that a saved program may name stays as it is: the table goes to a new key (a
    // table from before tables had files gets its first), which the item takes once its file
    // is written.
    const QString key = RichTextPageFiles::keyForEdit(current);
    const bool inPlace = key == current;
    const QString path = TableItemFile::pathFor(m_folder, key);
    QString error;
    // When the remembered unreadable path is still this path and the file still exists, it must be
    // kept aside before writing. Otherwise the mark is out of date and is dropped.
    if (inPlace && !m_unreadable.isEmpty()) {
        if (m_unreadable == path && QFileInfo::exists(path) && keepUnreadableFile(path, &error).isEmpty()) {
            // Never written over: the table stays unsaved until its file can be moved aside.
            reportNotSaved(path, error, failure);
            return false;
        }
        m_unreadable.clear();
    }
    const TableContent content =
        TableItemGrid::capture(*m_grid, m_crText, m_crBack, m_grid->viewport()->size());
    if (!TableItemFile::save(path, content, &error, m_sourcePermissions)) {
        reportNotSaved(path, error, failure);
        return false;
    }
    // m_written is taken only after a successful write, so a failed save leaves the table counted
    // as changed.
    m_written = tableState();
    if (!inPlace) {
        m_unreadable.clear();
        // The item takes the new key only once its file exists, so it never names a missing file.
        // The program is then reported changed because the item's key changed.
        m_item->edit([&key](PLAYITEMINFO& item) { item.strReserved = key; });
        if (m_context.hooks.programChanged)
            m_context.hooks.programChanged();
    }
    return true;
}

CGridEditDlg::~CGridEditDlg() = default;

void CGridEditDlg::buildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(RECT{10, 40, 520, 360}, this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_BORDER);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->SetRowCount(kRows);
    // Row 0 and column 0 are headings, numbered and lettered below; the data cells start at 1,1.
    m_grid->SetFixedRowCount(1);
    m_grid->SetColumnCount(kColumns);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetColumnWidth(0, kHeadingWidth);
    m_grid->SetRowHeight(0, kHeadingHeight);
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        m_grid->SetRowHeight(row, kRowHeight);
    numberRows();
    letterColumns();
    CGridDefaultCell* cell = m_grid->GetDefaultCell(0, 0);
    cell->SetTextColour(m_crText);
    cell->SetBackColour(m_crBack);
    // Grid notices drive edits and selection tracking through OnGridNotify.
    m_grid->SetNotifyHandler([this](GRIDCELLNOTIFY& notice) { return OnGridNotify(notice); });
}

CButtonST* CGridEditDlg::addToggle(int id, int icon, int x)
{
    auto* button = withControlId(new CButtonST(this), id);
    button->SetIcon(icon);
    button->SetFaceColor(CButtonST::kToolFace);
    button->setGeometry(x, kControlsTop, kButtonSize, kButtonSize);
    // Without auto-default, a focused toolbar button does not become the dialog's default, so
    // Enter does not click it.
    button->setAutoDefault(false);
    return button;
}

void CGridEditDlg::buildControls()
{
    m_fontName = withControlId(new CFontComboBox(this), IDC_FONTNAME);
    m_fontName->setGeometry(10, kControlsTop, 150, kButtonSize);
    m_fontName->view()->setMinimumWidth(150);
    const int songTi = m_fontName->FindFace(QStringLiteral("宋体"));
    // The named face is chosen when the combo has it, otherwise the first face.
    m_fontName->setCurrentIndex(songTi >= 0 ? songTi : 0);
    connect(m_fontName, QOverload<int>::of(&QComboBox::activated), this, [this] { OnFormatChanged(); });

    m_fontSize = withControlId(new QComboBox(this), IDC_FONTSIZE);
    m_fontSize->setGeometry(164, kControlsTop, 56, kButtonSize);
    for (int points : PanelLists::fontSizes())
        m_fontSize->addItem(QString::number(points));
    m_fontSize->setCurrentIndex(PanelLists::kDefaultFontSizeIndex);
    connect(m_fontSize, QOverload<int>::of(&QComboBox::activated), this, [this] { OnFormatChanged(); });

    const struct
    {
        int id, icon;
    } styles[] = {{IDC_BOLD, 265}, {IDC_ITALIC, 266}, {IDC_UNDERLINE, 267}},
      aligns[] = {{IDC_ALIGN_LEFT, 276}, {IDC_ALIGN_CENTER, 277}, {IDC_ALIGN_RIGHT, 278}};
    // Buttons are 24 wide with a 2 gap, and each group adds 6 more. The styles start at 226, to
    // the right of the size box, which ends at 220.
    int x = 226;
    for (const auto& style : styles) {
        CButtonST* toggle = addToggle(style.id, style.icon, x);
        toggle->SetCheckBoxMode(true);
        connect(toggle, &QPushButton::clicked, this, [this] { OnFormatChanged(); });
        x += kButtonSize + 2;
    }
    x += 6;
    // The alignment buttons are check boxes too; OnAlign makes them act as a single choice.
    for (const auto& align : aligns) {
        CButtonST* toggle = addToggle(align.id, align.icon, x);
        toggle->SetCheckBoxMode(true);
        const int id = align.id;
        connect(toggle, &QPushButton::clicked, this, [this, id] { OnAlign(id); });
        x += kButtonSize + 2;
    }
    x += 6;
    // The colour buttons have no icon (0); their face shows the colour.
    CButtonST* textColour = addToggle(IDC_TEXTCOLOR, 0, x);
    connect(textColour, &QPushButton::clicked, this, [this] { OnTextColor(); });
    CButtonST* backColour = addToggle(IDC_BACKCOLOR, 0, x + kButtonSize + 2);
    connect(backColour, &QPushButton::clicked, this, [this] { OnBackColor(); });
    paintSwatch(IDC_TEXTCOLOR, m_crText);
    paintSwatch(IDC_BACKCOLOR, m_crBack);
    // Skips both colour buttons and a group gap.
    x += 2 * (kButtonSize + 2) + 6;

    const struct
    {
        int id, icon;
    } buttons[] = {{IDC_UNUSED_1, 279}, {IDC_INSERT, 271}, {IDC_UNUSED_2, 270}, {IDC_UNUSED_3, 280}};
    for (const auto& button : buttons) {
        CButtonST* made = addToggle(button.id, button.icon, x);
        if (button.id == IDC_INSERT)
            connect(made, &QPushButton::clicked, this, [this] { OnInsert(); });
        else
            made->setEnabled(false); // these three have no action
        x += kButtonSize + 2;
    }
}

void CGridEditDlg::paintSwatch(int id, COLORREF colour)
{
    if (auto* swatch = findChild<CButtonST*>(QString::number(id)))
        swatch->SetFaceColor(colour);
}

bool CGridEditDlg::toggled(int id) const
{
    const auto* toggle = findChild<CButtonST*>(QString::number(id));
    // A control that is not found counts as not toggled.
    return toggle && toggle->GetCheck() != 0;
}

int CGridEditDlg::itemIndex() const
{
    int page = -1;
    int window = -1;
    int index = -1;
    // locate leaves the index at -1 when the item is no longer in the program.
    TableItem::locate(m_context.view.program(), m_item.get(), page, window, index);
    return index;
}

// ---- cell format ----

LOGFONTW CGridEditDlg::workFont(const LOGFONTW& base) const
{
    // Starts from the given font, so any property not set below is kept.
    LOGFONTW font = base;
    const QString face = m_fontName->currentText();
    // An empty face keeps the base face; longer names are cut to kMaxFaceLength characters.
    if (!face.isEmpty())
        font.setFace(face.left(kMaxFaceLength));
    bool number = false;
    const int points = m_fontSize->currentText().toInt(&number);
    // A size that is not a number leaves the height unchanged; otherwise the points become a
    // height at the screen's DPI.
    if (number)
        font.lfHeight = PanelLists::fontHeight(points, PanelLists::screenDpi());
    // Weight 700 is bold and 400 is normal.
    font.lfWeight = toggled(IDC_BOLD) ? 700 : 400;
    font.lfItalic = toggled(IDC_ITALIC) ? 1 : 0;
    font.lfUnderline = toggled(IDC_UNDERLINE) ? 1 : 0;
    return font;
}

std::uint32_t CGridEditDlg::chosenAlignment() const
{
    // Checked in the order left, centre, right. The result 0 means no alignment is chosen, and
    // callers then leave a cell's format as it is.
    if (toggled(IDC_ALIGN_LEFT))
        return kAlignLeft;
    if (toggled(IDC_ALIGN_CENTER))
        return kAlignCenter;
    if (toggled(IDC_ALIGN_RIGHT))
        return kAlignRight;
    return 0;
}

void CGridEditDlg::ApplyCellFormat(int row, int col)
{
    // A notice or the recorded selection may name a cell outside the grid, such as -1 when there
    // is none.
    if (!m_grid->IsValid(row, col))
        return;
    // m_workFont remembers the last font applied; formatting the whole table builds on it.
    m_workFont = workFont(m_grid->GetItemFont(row, col));
    m_grid->SetItemTextColor(row, col, m_crText);
    m_grid->SetItemBackColor(row, col, m_crBack);
    m_grid->SetItemFont(row, col, m_workFont);
    if (const std::uint32_t alignment = chosenAlignment())
        m_grid->SetItemFormat(row, col, alignment);
}

void CGridEditDlg::FormatSelection()
{
    const int lastRow = m_grid->GetRowCount() - 1;
    const int lastCol = m_grid->GetColumnCount() - 1;
    // When m_end is -1,-1 only the start cell counts. A start in heading row 0 or column 0 selects
    // a whole column, a whole row or, at 0,0, the whole table.
    if (m_end.row == -1 && m_end.col == -1) {
        if (m_start.row == 0 && m_start.col == 0) {
            // The whole table: one font and alignment for every data cell; the colours go to
            // the default cell, so cells with colours of their own keep them.
            m_workFont = workFont(m_workFont);
            const std::uint32_t alignment = chosenAlignment();
            for (int row = 1; row <= lastRow; ++row)
                for (int col = 1; col <= lastCol; ++col) {
                    m_grid->SetItemFont(row, col, m_workFont);
                    if (alignment)
                        m_grid->SetItemFormat(row, col, alignment);
                }
            CGridDefaultCell* cell = m_grid->GetDefaultCell(0, 0);
            cell->SetTextColour(m_crText);
            cell->SetBackColour(m_crBack);
        } else if (m_start.row == 0 && m_start.col > 0) {
            // A column heading formats every data row of that column.
            for (int row = 1; row <= lastRow; ++row)
                ApplyCellFormat(row, m_start.col);
        } else if (m_start.col == 0 && m_start.row > 0) {
            // A row heading formats every data column of that row.
            for (int col = 1; col <= lastCol; ++col)
                ApplyCellFormat(m_start.row, col);
        }
        // Any other lone start cell is not formatted here.
        return;
    }
    // A range is clamped to the grid and may include the heading row or column. For example, start
    // (3,5) and end (1,2) give rows 1 to 3 and columns 2 to 5.
    const int top = std::max(0, std::min(m_start.row, m_end.row));
    const int bottom = std::min(lastRow, std::max(m_start.row, m_end.row));
    const int left = std::max(0, std::min(m_start.col, m_end.col));
    const int right = std::min(lastCol, std::max(m_start.col, m_end.col));
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            ApplyCellFormat(row, col);
}

// ---- handlers ----

void CGridEditDlg::changed()
{
    // Formatting comes first, so the render and the state comparison both see it.
    FormatSelection();
    tableEdited();
}

void CGridEditDlg::tableEdited()
{
    Render();
    Preview();
    // When the state equals m_written nothing is reported, so editing back to the saved state does
    // not mark the program changed.
    if (m_context.hooks.programChanged && tableState() != m_written)
        m_context.hooks.programChanged();
}

void CGridEditDlg::OnFormatChanged()
{
    changed();
}

void CGridEditDlg::OnAlign(int toggleId)
{
    // Only a newly checked toggle clears the other two. Unchecking leaves none checked, and
    // chosenAlignment then gives 0.
    if (toggled(toggleId))
        for (int id : {IDC_ALIGN_LEFT, IDC_ALIGN_CENTER, IDC_ALIGN_RIGHT})
            if (id != toggleId)
                if (auto* other = findChild<CButtonST*>(QString::number(id)))
                    other->SetCheck(0);
    changed();
}

void CGridEditDlg::OnTextColor()
{
    const std::optional<COLORREF> colour = ColorChoice::ask(m_crText);
    // A cancelled colour choice changes and formats nothing.
    if (!colour)
        return;
    m_crText = *colour;
    paintSwatch(IDC_TEXTCOLOR, m_crText);
    changed();
}

void CGridEditDlg::OnBackColor()
{
    const std::optional<COLORREF> colour = ColorChoice::ask(m_crBack);
    if (!colour)
        return;
    m_crBack = *colour;
    paintSwatch(IDC_BACKCOLOR, m_crBack);
    changed();
}

LResult CGridEditDlg::OnGridNotify(GRIDCELLNOTIFY& notice)
{
    switch (notice.hdr.code) {
    case GVN_ENDLABELEDIT:
        // After an in-cell edit, that cell takes the current toolbar format.
        ApplyCellFormat(notice.iRow, notice.iColumn);
        tableEdited();
        return 0;
    case GVN_SELCHANGING:
        // The cell of a SELCHANGING notice becomes m_start and that of SELCHANGED becomes m_end;
        // the formatting and insert steps read both.
        m_start = CCellID(notice.iRow, notice.iColumn);
        return 0;
    case GVN_SELCHANGED:
        m_end = CCellID(notice.iRow, notice.iColumn);
        return 0;
    default:
        return 0;
    }
}

void CGridEditDlg::OnInsert()
{
    CGridInsertDlg dialog(this);
    // When m_runInsert is set, it runs the dialog instead of exec() and gives the confirmation.
    const bool confirmed = m_runInsert ? m_runInsert(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    // The unsigned count is capped at kMaxInsert + 1 before the int cast, so a huge count cannot
    // overflow. Zero, or anything above kMaxInsert, inserts nothing.
    const int count = int(std::min<unsigned>(dialog.m_nCount, kMaxInsert + 1));
    if (count >= 1 && count <= kMaxInsert) {
        // Insertion is always before the start cell; the place choice is not offered yet.
        if (dialog.m_nKind == 0)
            insertRows(count);
        else
            insertColumns(count);
    }
    // Refresh and tableEdited run even when nothing was inserted.
    m_grid->Refresh();
    tableEdited();
}

void CGridEditDlg::insertRows(int count)
{
    // A row in the headings is refused by the grid; no start cell inserts nothing.
    if (m_start.row < m_grid->GetFixedRowCount())
        return;
    // Each new row goes in at the start row and pushes the rows already there down; numberRows
    // then renumbers every heading.
    for (int i = 0; i < count; ++i)
        m_grid->InsertRow(QString(), m_start.row);
    numberRows();
}

void CGridEditDlg::insertColumns(int count)
{
    if (m_start.col < m_grid->GetFixedColumnCount())
        return;
    for (int i = 0; i < count; ++i)
        m_grid->InsertColumn(QString(), kNewColumnFormat, m_start.col);
    // Every column heading is lettered again and every column's width is set back to kColumnWidth,
    // including columns widened by hand.
    letterColumns();
}

void CGridEditDlg::numberRows()
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        m_grid->SetItemText(row, 0, QString::number(row));
}

void CGridEditDlg::letterColumns()
{
    for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
        m_grid->SetItemText(0, col, columnLetter(col));
        m_grid->SetColumnWidth(col, kColumnWidth);
    }
}

void CGridEditDlg::OnClose()
{
    // Closing goes through reject, so the table is rendered and saved.
    reject();
}

void CGridEditDlg::reject()
{
    // The close box and Escape both end here; the window hides and can be shown again.
    Render();
    // The picture is rendered before saving. A failed save shows its prompt, and the dialog still
    // hides.
    saveTable();
    QDialog::reject();
}

// ---- picture ----

void CGridEditDlg::Render()
{
    QWidget* client = m_grid->viewport();
    // The picture takes the viewport's size and stays black wherever OnDraw paints nothing.
    QImage picture(client->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    // A zero-size viewport gives a null image, which storeRendering stores as no picture, deleting
    // the old one.
    if (!picture.isNull()) {
        QPainter painter(&picture);
        m_grid->OnDraw(painter, picture.rect());
    }
    if (m_item)
        TableItem::storeRendering(*m_item, picture, m_crBack);
}

void CGridEditDlg::Preview()
{
    // preview returns false when the item is gone, and then nothing is stopped.
    if (m_item)
        TableItem::preview(m_context.previews, m_context.view.program(), *m_item);
}
