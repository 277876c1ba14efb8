// The table editor: its grid driven through the editor's handlers, the picture it renders
// into its table and the preview of that picture.
#include "SystemColours.h"
#include "TableFixture.h"

namespace {

// Opens a table window with one table editor; editor and grid point at that editor and its grid
// control in every test.
class TableEditor : public TableFixture
{
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        addTableWindow();
        editor = &addTable();
        grid = editor->grid();
    }

    // Runs the insert dialog with these answers (count as typed).
    void insert(const QString& count, int kind, bool confirm = true)
    {
        // The runner stands in for the modal dialog. It fills the count, picks rows for kind 0 and
        // columns for any other kind, and returns whether the dialog was accepted. Values are
        // committed through UpdateData only when confirming.
        editor->setInsertRunner([&](CGridInsertDlg& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(CGridInsertDlg::IDC_COUNT))->setText(count);
            const int radio = kind == 0 ? CGridInsertDlg::IDC_ROWS : CGridInsertDlg::IDC_COLUMNS;
            dialog.findChild<QRadioButton*>(QString::number(radio))->setChecked(true);
            if (confirm)
                dialog.UpdateData();
            return confirm;
        });
        click(*editor, CGridEditDlg::IDC_INSERT);
    }

    // Row headings are column 0 of each row from 1, so the heading row 0 is skipped.
    QStringList rowHeadings() const
    {
        QStringList headings;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            headings << grid->GetItemText(row, 0);
        return headings;
    }
    QStringList columnHeadings() const
    {
        QStringList headings;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            headings << grid->GetItemText(0, col);
        return headings;
    }
    // Expected row headings "1" to count, since data rows are numbered from 1.
    static QStringList numbers(int count)
    {
        QStringList list;
        for (int n = 1; n <= count; ++n)
            list << QString::number(n);
        return list;
    }

    CGridEditDlg* editor = nullptr;
    CGridCtrl* grid = nullptr;
};

TEST_F(TableEditor, StartsWithTheDescribedEmptyGrid)
{
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(grid->GetDlgCtrlID(), unsigned(CGridEditDlg::IDC_GRID));
    // 14 rows and 7 columns are one heading row or column plus 13 numbered rows and 6 lettered
    // columns, A to F.
    EXPECT_EQ(grid->geometry(), QRect(10, 40, 510, 320));
    EXPECT_EQ(grid->GetRowCount(), 14);
    EXPECT_EQ(grid->GetColumnCount(), 7);
    EXPECT_EQ(grid->GetFixedRowCount(), 1);
    EXPECT_EQ(grid->GetFixedColumnCount(), 1);
    EXPECT_EQ(grid->GetColumnWidth(0), 30);
    EXPECT_EQ(grid->GetColumnWidth(3), 75);
    EXPECT_EQ(grid->GetRowHeight(0), 25);
    EXPECT_EQ(grid->GetRowHeight(13), 25);
    EXPECT_EQ(rowHeadings(), numbers(13));
    EXPECT_EQ(columnHeadings(), QStringList({"A", "B", "C", "D", "E", "F"}));
    // New cells use the default cell's colours, white text on black.
    EXPECT_EQ(grid->GetDefaultCell(0, 0)->GetTextColour(), 0xFFFFFFu);
    EXPECT_EQ(grid->GetDefaultCell(0, 0)->GetBackColour(), 0u);
    EXPECT_EQ(editor->findChild<QComboBox*>(QString::number(CGridEditDlg::IDC_FONTSIZE))->currentText(),
              "12");
    EXPECT_EQ(editor->windowTitle(), "Table editor");
    // Nothing rendered yet: the table has no picture.
    EXPECT_TRUE(picture().isNull());
}

TEST_F(TableEditor, TheCornerFormatsEveryDataCellAndColoursGoToTheDefaultCell)
{
    grid->SetItemBackColor(2, 2, 0x00FF00); // a cell with a colour of its own
    // A real click on the heading corner: the grid names the corner, then no cell.
    QRect corner;
    grid->GetCellRect(0, 0, &corner);
    // A press and release at the corner's centre through the grid's input handlers, so the editor
    // learns the selection the way a user's click delivers it.
    grid->Input().OnLButtonDown(corner.center(), Qt::NoModifier);
    grid->Input().OnLButtonUp(corner.center(), Qt::NoModifier);
    ASSERT_EQ(editor->startCell(), CCellID(0, 0));
    ASSERT_EQ(editor->endCell(), CCellID(-1, -1));

    prompter.answerColor(QColor(0, 0, 255)); // background blue: COLORREF 0xFF0000
    click(*editor, CGridEditDlg::IDC_BACKCOLOR);
    click(*editor, CGridEditDlg::IDC_BOLD);

    // Every data cell, rows and columns from 1, must turn bold; the headings at index 0 must not.
    for (int row = 1; row < grid->GetRowCount(); ++row)
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            ASSERT_EQ(grid->GetItemFont(row, col).lfWeight, 700) << row << "," << col;
    EXPECT_NE(grid->GetItemFont(0, 1).lfWeight, 700); // headings untouched
    // The colour goes to the default cell, so cells without a colour of their own follow it, while
    // cell (2,2) keeps its green.
    EXPECT_EQ(grid->GetDefaultCell(0, 0)->GetBackColour(), 0xFF0000u);
    EXPECT_EQ(grid->GetCell(2, 2)->GetBackColour(), 0x00FF00u);
    EXPECT_EQ(grid->GetCell(3, 3)->GetBackColour(), CLR_DEFAULT) << "no cell takes a colour of its own";
    EXPECT_EQ(editor->backColor(), 0xFF0000u);
}

TEST_F(TableEditor, HeadingsAndRangesChooseTheFormattedCells)
{
    struct Case
    {
        const char* name;
        CCellID start, end;
        std::vector<CCellID> formatted; // among the probes below
    };
    // The probes cover the first cell, column B, row 2, the diagonal, the last row and the last
    // column, so each case is checked inside and outside its selection.
    const std::vector<CCellID> probes = {{1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 2}, {13, 2}, {2, 6}};
    // A range whose end comes before its start is taken as rows 1 to 3 and columns 2 to 3, so
    // (1,1) falls outside it.
    const Case cases[] = {
        {"heading of column B", {0, 2}, {-1, -1}, {{1, 2}, {2, 2}, {4, 2}, {13, 2}}},
        {"heading of row 2", {2, 0}, {-1, -1}, {{2, 2}, {2, 6}}},
        {"range dragged backwards", {3, 3}, {1, 2}, {{1, 2}, {2, 2}, {3, 3}}},
        {"one cell", {4, 2}, {4, 2}, {{4, 2}}},
        {"nothing selected", {-1, -1}, {-1, -1}, {}},
    };
    for (const Case& c : cases) {
        // A new table for each case, so italics set in earlier cases do not leak into the probes.
        CGridEditDlg& fresh = addTable();
        select(fresh, c.start, c.end);
        click(fresh, CGridEditDlg::IDC_ITALIC);
        for (const CCellID& cell : probes) {
            // A probe must be italic exactly when it appears in the case's formatted list.
            const bool expected = std::count(c.formatted.begin(), c.formatted.end(), cell) > 0;
            EXPECT_EQ(fresh.grid()->GetItemFont(cell.row, cell.col).lfItalic != 0, expected)
                << c.name << ": cell " << cell.row << "," << cell.col;
        }
    }
}

TEST_F(TableEditor, AlignmentTogglesAreExclusiveAndSetTheFormat)
{
    select(*editor, {2, 2}, {2, 2});
    // Left then right on one cell: the second toggle replaces the first, both in the cell's format
    // and in the toggle buttons.
    click(*editor, CGridEditDlg::IDC_ALIGN_LEFT);
    EXPECT_EQ(grid->GetCell(2, 2)->GetFormat(), 0x824u);
    click(*editor, CGridEditDlg::IDC_ALIGN_RIGHT);
    EXPECT_EQ(grid->GetCell(2, 2)->GetFormat(), 0x826u);
    EXPECT_EQ(editor->findChild<CButtonST*>(QString::number(CGridEditDlg::IDC_ALIGN_LEFT))->GetCheck(), 0);
    // Releasing the last toggle keeps the cell's alignment.
    click(*editor, CGridEditDlg::IDC_ALIGN_RIGHT);
    EXPECT_EQ(grid->GetCell(2, 2)->GetFormat(), 0x826u);
}

TEST_F(TableEditor, AnEditedCellIsFormattedRenderedAndPreviewed)
{
    EXPECT_TRUE(TableFixture::item().strPath == GetLanguageString("IS_TEXT"));
    editItem(0, 0, [](PLAYITEMINFO& info) {
        info.nEffect = 43; // fade in
        info.nSpeed = 7;
    });
    click(*editor, CGridEditDlg::IDC_UNDERLINE); // nothing selected: only the toggle is down
    // Clears the preview log, so the single entry checked below comes from committing the edit.
    shown.clear();
    // Ends an in-place edit with this text; the editor then formats the cell with the pressed
    // underline toggle, renders the table and previews it.
    grid->CommitCellEdit(3, 2, QStringLiteral("Hello"));

    EXPECT_EQ(grid->GetItemText(3, 2), "Hello");
    EXPECT_EQ(grid->GetItemFont(3, 2).lfUnderline, 1);
    EXPECT_EQ(grid->GetCell(3, 2)->GetTextColour(), 0xFFFFFFu);
    ASSERT_FALSE(picture().isNull());
    EXPECT_EQ(picture().size(), grid->viewport()->size());
    ASSERT_EQ(shown.size(), 1u);
    const WINDOWATTRIBUTE& record = shown.back().record;
    const RECT rect = windowRecord().rcWindow;
    EXPECT_EQ(record.rcWindow.left, rect.left);
    EXPECT_EQ(record.rcWindow.right, rect.right);
    // Effect 43 and speed 7 set on the item reach the preview, 43 as 4043.
    EXPECT_EQ(record.effectBlock.nEffect, 4043);
    EXPECT_EQ(record.effectBlock.nSpeed, 7);
    EXPECT_EQ(record.effectBlock.bBackPicture, 1);
    EXPECT_EQ(record.effectBlock.nPictureMode, 1);
    EXPECT_EQ(record.effectBlock.nPictureFit, 3);
    // The player got a copy: the item keeps its own picture.
    EXPECT_NE(record.effectBlock.hPicture, TableFixture::item().hBitmap);
    EXPECT_EQ(shown.back().picture, picture());
}

TEST_F(TableEditor, TheRenderedPictureShowsTheCells)
{
    select(*editor, {1, 1}, {1, 1});
    prompter.answerColor(QColor(255, 0, 0));
    click(*editor, CGridEditDlg::IDC_BACKCOLOR);
    grid->CommitCellEdit(2, 3, QStringLiteral("WWWW"));

    const QImage table = picture();
    ASSERT_FALSE(table.isNull());
    QRect red;
    QRect plain;
    QRect heading;
    QRect text;
    grid->GetCellRect(1, 1, &red);
    grid->GetCellRect(4, 4, &plain);
    grid->GetCellRect(0, 2, &heading);
    grid->GetCellRect(2, 3, &text);
    EXPECT_EQ(table.pixel(red.center()), qRgb(255, 0, 0));
    // An untouched data cell shows the default black background.
    EXPECT_EQ(table.pixel(plain.center()), qRgb(0, 0, 0));
    // Three pixels in from the corner, clear of the border, the heading cell is not black.
    EXPECT_NE(table.pixel(heading.topLeft() + QPoint(3, 3)), qRgb(0, 0, 0)) << "headings keep their face";
    // The typed text is drawn in the cell's text colour, the editor's white, on red (the
    // colour the cell took with the text).
    int white = 0;
    // Counts white pixels strictly inside the cell's border; more than ten is taken to mean the
    // text was drawn.
    for (int y = text.top() + 1; y < text.bottom(); ++y)
        for (int x = text.left() + 1; x < text.right(); ++x)
            white += table.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
    // Two pixels in from the corner, away from the glyphs, the cell shows its red background.
    EXPECT_EQ(table.pixel(text.left() + 2, text.top() + 2), qRgb(255, 0, 0));
    // The item stores red with red in the lowest byte, 0x0000FF.
    EXPECT_EQ(TableFixture::item().crBack, 0x0000FFu) << "the item keeps the background colour";
}

TEST_F(TableEditor, InsertedRowsMoveTheRowsBelowAndAreNumbered)
{
    grid->SetItemText(5, 1, QStringLiteral("five"));
    grid->SetItemText(4, 1, QStringLiteral("four"));
    select(*editor, {5, 2}, {5, 2});
    // Three rows go in at selected row 5, so "five" moves from row 5 to row 8 while "four" above
    // stays where it was.
    insert(QStringLiteral("3"), 0);
    EXPECT_EQ(grid->GetRowCount(), 17);
    EXPECT_EQ(grid->GetItemText(4, 1), "four");
    EXPECT_EQ(grid->GetItemText(8, 1), "five");
    EXPECT_EQ(grid->GetItemText(5, 1), "");
    // The headings are renumbered 1 to 16 after the insert.
    EXPECT_EQ(rowHeadings(), numbers(16));
}

TEST_F(TableEditor, InsertedColumnsAreEmptyCentredAndLettered)
{
    grid->SetItemText(1, 3, QStringLiteral("C"));
    select(*editor, {2, 3}, {2, 3});
    // Two columns go in at column 3, so the text in column 3 moves to column 5 and the new columns
    // 3 and 4 start empty.
    insert(QStringLiteral("2"), 1);
    EXPECT_EQ(grid->GetColumnCount(), 9);
    EXPECT_EQ(grid->GetItemText(1, 5), "C");
    EXPECT_EQ(grid->GetItemText(1, 3), "");
    EXPECT_EQ(grid->GetCell(1, 3)->GetFormat(), 0x25u);
    // New columns take the standard data-column width of 75.
    EXPECT_EQ(grid->GetColumnWidth(4), 75);
    EXPECT_EQ(columnHeadings(), QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}));
}

TEST_F(TableEditor, ColumnsBeyondZGetTwoLetters)
{
    select(*editor, {1, 1}, {1, 1});
    // 24 columns inserted make 30 data columns; after Z the headings continue with two letters, so
    // index 26 is AA and index 29 is AD.
    insert(QStringLiteral("24"), 1);
    const QStringList headings = columnHeadings();
    ASSERT_EQ(headings.size(), 30);
    EXPECT_EQ(headings[25], "Z");
    EXPECT_EQ(headings[26], "AA");
    EXPECT_EQ(headings[29], "AD");
}

TEST_F(TableEditor, BadCountsAndHeadingCellsInsertNothingButStillRender)
{
    struct Case
    {
        const char* count;
        CCellID start;
        int kind; // 0 rows, 1 columns
    };
    // The grid refuses to insert among its headings.
    const Case cases[] = {{"0", {5, 2}, 0},  {"0", {5, 2}, 1},    {"101", {5, 2}, 0}, {"101", {5, 2}, 1},
                          {"-3", {5, 2}, 0}, {"many", {5, 2}, 1}, {"2", {0, 2}, 0},   {"2", {3, 0}, 1},
                          {"2", {0, 0}, 0},  {"2", {0, 0}, 1},    {"2", {-1, -1}, 0}, {"2", {-1, -1}, 1}};
    for (const Case& c : cases) {
        select(*editor, c.start, c.start);
        // Each insert that inserts nothing still renders and previews; a different bitmap handle
        // afterwards shows the table was rendered again.
        const HBITMAP before = TableFixture::item().hBitmap;
        shown.clear();
        insert(QString::fromLatin1(c.count), c.kind);
        EXPECT_EQ(grid->GetRowCount(), 14) << c.count << " kind " << c.kind;
        EXPECT_EQ(grid->GetColumnCount(), 7) << c.count << " kind " << c.kind;
        EXPECT_NE(TableFixture::item().hBitmap, before) << "rendered again";
        EXPECT_EQ(shown.size(), 1u) << "previewed";
    }
}

TEST_F(TableEditor, CancellingTheInsertKeepsTheTableAndItsPicture)
{
    select(*editor, {5, 2}, {5, 2});
    // Renders first, so there is a picture whose handle must survive the cancel.
    editor->Render();
    const HBITMAP before = TableFixture::item().hBitmap;
    shown.clear();
    // With confirm false the runner returns false without UpdateData, as a dialog closed with
    // Cancel would.
    insert(QStringLiteral("3"), 0, false);
    EXPECT_EQ(grid->GetRowCount(), 14);
    EXPECT_EQ(TableFixture::item().hBitmap, before);
    EXPECT_TRUE(shown.empty());
}

TEST_F(TableEditor, ACancelledColourChangesNothing)
{
    select(*editor, {2, 2}, {2, 2});
    // Giving no colour stands for the colour dialog being cancelled.
    prompter.answerColor(std::nullopt);
    click(*editor, CGridEditDlg::IDC_TEXTCOLOR);
    EXPECT_EQ(editor->textColor(), 0xFFFFFFu);
    EXPECT_EQ(grid->GetCell(2, 2)->GetTextColour(), CLR_DEFAULT) << "the cell was not formatted";
    // Nothing was rendered either, so the table still has no picture.
    EXPECT_TRUE(picture().isNull());
}

TEST_F(TableEditor, ClosingRendersAndTheEditorCanBeShownAgain)
{
    grid->SetItemText(1, 1, QStringLiteral("x"));
    // Closing hides the editor and renders the table; a double click on entry 0 then shows the
    // same editor again.
    editor->OnClose();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_FALSE(picture().isNull());
    selectEntry(0);
    panel().OnDoubleClick(0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(panel().editors().size(), 1u) << "the same editor, its cells kept";
    EXPECT_EQ(editor->grid()->GetItemText(1, 1), "x");
}

} // namespace

namespace {

// Installs and loads each language file in turn and checks that every listed dialog key resolves,
// treating "Not found" as a missing key.
TEST_F(TableEditor, TheDialogsTextsAreInAllThreeLanguages)
{
    const char* const keys[] = {"IDD1256_Title", "IDD281_Title", "IDD281_1360", "IDD281_1357", "IDD281_1162",
                                "IDD281_1358",   "IDD281_1163",  "IDD281_1",    "IDD281_2"};
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        installLanguageFile(m_dir.path(), QLatin1String(language));
        ASSERT_TRUE(m_catalog.loadLanguage(QLatin1String(language)));
        for (const char* key : keys)
            EXPECT_NE(GetLanguageString(QLatin1String(key)), QStringLiteral("Not found"))
                << key << " " << language;
    }
    CGridInsertDlg dialog;
    // Built after the loop, the dialog takes its title from the catalog as last loaded, which is
    // Traditional.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("插入")); // the last language loaded
}

} // namespace
