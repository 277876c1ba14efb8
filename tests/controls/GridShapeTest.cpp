// Row and column counts, fixed counts, insertion, sizes and per-cell values.
#include "GridTestSupport.h"
#include "SystemColours.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A cell in a fixed row carries GVIS_FIXED and GVIS_FIXEDROW, a cell in a fixed column carries
// GVIS_FIXED and GVIS_FIXEDCOL, and a corner cell carries all three.
constexpr std::uint32_t kFixedRowBits = GVIS_FIXED | GVIS_FIXEDROW;
constexpr std::uint32_t kFixedColBits = GVIS_FIXED | GVIS_FIXEDCOL;
constexpr std::uint32_t kFixedBits = GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL;

// Masks off every bit except the three fixed ones, so selection and other bits do not disturb the
// comparisons.
std::uint32_t fixedBits(const GridCore& grid, int row, int col)
{
    return grid.GetItemState(row, col) & kFixedBits;
}

TEST(GridShape, ConstructionSetsCountsAndFixedBits)
{
    GridCore grid(4, 3, 1, 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    // With one fixed row and column, (0,0) is the corner, (0,2) is only in the fixed row, (3,0) is
    // only in the fixed column, and (3,2) is a scrolling cell.
    EXPECT_EQ(fixedBits(grid, 0, 0), kFixedBits);
    EXPECT_EQ(fixedBits(grid, 0, 2), kFixedRowBits);
    EXPECT_EQ(fixedBits(grid, 3, 0), kFixedColBits);
    EXPECT_EQ(fixedBits(grid, 3, 2), 0u);
    // Rows and columns take their size from the default cell.
    EXPECT_EQ(grid.GetRowHeight(2), grid.GetDefaultCell(0, 0)->GetHeight());
    EXPECT_EQ(grid.GetColumnWidth(2), grid.GetDefaultCell(0, 0)->GetWidth());
}

TEST(GridShape, GrowingAndShrinkingFixedCountsMoveTheBits)
{
    GridCore grid(5, 5, 1, 1);
    // Colours are set while (2,3) is a scrolling cell and (2,0) sits in the fixed column.
    grid.SetItemBackColor(2, 3, 0x00FF00);
    grid.SetItemTextColor(2, 0, 0x0000FF);

    // Three fixed rows take in row 2: (2,3) gains the fixed-row bits, and (2,0) becomes a corner
    // cell with all three.
    ASSERT_TRUE(grid.SetFixedRowCount(3));
    EXPECT_EQ(fixedBits(grid, 2, 3), kFixedRowBits);
    EXPECT_EQ(fixedBits(grid, 2, 0), kFixedBits);
    // Cells that become fixed take the default colours.
    EXPECT_EQ(grid.GetCell(2, 3)->GetBackColour(), CLR_DEFAULT);

    // The colours are set again so the shrink below shows which ones survive.
    grid.SetItemTextColor(2, 0, 0x0000FF);
    grid.SetItemBackColor(2, 3, 0x00FF00);
    // Back to 1 fixed row, (2,0) stays in the fixed column and keeps text colour 0x0000FF, while
    // (2,3) returns to scrolling with its back colour at CLR_DEFAULT.
    ASSERT_TRUE(grid.SetFixedRowCount(1));
    // In a fixed column only the fixed-row bit goes; elsewhere the cell is no longer fixed.
    EXPECT_EQ(fixedBits(grid, 2, 0), kFixedColBits);
    EXPECT_EQ(grid.GetCell(2, 0)->GetTextColour(), 0x0000FFu);
    EXPECT_EQ(fixedBits(grid, 2, 3), 0u);
    EXPECT_EQ(grid.GetCell(2, 3)->GetBackColour(), CLR_DEFAULT);

    // Two fixed columns take in column 1; dropping to zero leaves (0,0) in the fixed row only and
    // (3,1) scrolling.
    ASSERT_TRUE(grid.SetFixedColumnCount(2));
    EXPECT_EQ(fixedBits(grid, 3, 1), kFixedColBits);
    ASSERT_TRUE(grid.SetFixedColumnCount(0));
    EXPECT_EQ(fixedBits(grid, 0, 0), kFixedRowBits);
    EXPECT_EQ(fixedBits(grid, 3, 1), 0u);
}

TEST(GridShape, FixedCountsBeyondTheGridGrowIt)
{
    GridCore grid(2, 2);
    // A fixed count larger than the grid grows the grid instead of being refused, so every row and
    // column becomes fixed and (3,2) is a corner cell.
    ASSERT_TRUE(grid.SetFixedRowCount(4));
    EXPECT_EQ(grid.GetRowCount(), 4);
    ASSERT_TRUE(grid.SetFixedColumnCount(3));
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(fixedBits(grid, 3, 2), kFixedBits);
}

TEST(GridShape, ShrinkingBelowTheFixedCountLowersItAndDropsTheFocus)
{
    // A 6x6 grid with 3 fixed rows and 3 fixed columns; the focus and the selection sit in the
    // scrolling block 4..5.
    GridCore grid(6, 6, 3, 3);
    grid.SetFocusedCell(5, 5);
    grid.SelectCellRange(4, 4, 5, 5);
    // With only 2 rows left, the fixed row count falls from 3 to 2, and the focus and selection,
    // which were in removed rows, are gone.
    ASSERT_TRUE(grid.SetRowCount(2));
    EXPECT_EQ(grid.GetFixedRowCount(), 2);
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    // One column left lowers the fixed column count to 1 and removes column 1, so GetCell returns
    // null there.
    ASSERT_TRUE(grid.SetColumnCount(1));
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GetCell(1, 1), nullptr);

    // Growing again makes fresh cells that know whether they are fixed.
    ASSERT_TRUE(grid.SetRowCount(4));
    // At 4x3 with 2 fixed rows and 1 fixed column, (3,2) is scrolling and (1,2) sits in a fixed
    // row; the new cells have empty text.
    ASSERT_TRUE(grid.SetColumnCount(3));
    EXPECT_EQ(fixedBits(grid, 3, 2), 0u);
    EXPECT_EQ(fixedBits(grid, 1, 2), kFixedRowBits);
    EXPECT_EQ(grid.GetItemText(3, 2), QString());
}

TEST(GridShape, BadCountsAndIndexesAreRefusedAndChangeNothing)
{
    GridCore grid(3, 3, 1, 1);
    // After fillCells, (2,2) reads "2:2", and the last check uses that to show that no refused
    // call rewrote anything.
    fillCells(grid);
    EXPECT_FALSE(grid.SetRowCount(-1));
    EXPECT_FALSE(grid.SetColumnCount(-5));
    EXPECT_FALSE(grid.SetFixedRowCount(-1));
    // Index 3 is one past the last column of a 3-column grid, and the negative width on the next
    // line is refused too.
    EXPECT_FALSE(grid.SetColumnWidth(3, 10));
    EXPECT_FALSE(grid.SetColumnWidth(1, -1));
    EXPECT_FALSE(grid.SetRowHeight(-1, 10));
    EXPECT_FALSE(grid.SetItemText(3, 0, QStringLiteral("x")));
    EXPECT_FALSE(grid.SetItemFormat(0, -1, 0));
    EXPECT_FALSE(grid.SetItemBackColor(9, 9, 0));
    EXPECT_FALSE(grid.SetCellState(-1, -1, GVIS_SELECTED));
    EXPECT_EQ(grid.GetCell(3, 3), nullptr);
    EXPECT_EQ(grid.GetItemText(-1, 0), QString());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    const CCellID before = grid.GetFocusCell();
    // Row 7 is outside the grid, so SetFocusedCell returns the current focus and leaves it
    // unchanged.
    EXPECT_EQ(grid.SetFocusedCell(7, 1), before);
    EXPECT_EQ(grid.GetFocusCell(), before);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("2:2"));
}

TEST(GridShape, InsertColumnRefusesFixedPlacesAndNamesItsHeading)
{
    GridCore grid(3, 3, 1, 1);
    fillCells(grid);
    // Index 0 is the fixed column and 4 is past the count of 3; both return -1 and change nothing.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("H"), DT_CENTER, 0), -1);
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("H"), DT_CENTER, 4), -1);
    EXPECT_EQ(grid.GetColumnCount(), 3);

    // Marks are cleared so the check below shows that the inserted heading marks its own cell.
    grid.SetModifiedFlag(0);
    // Inserting at 2 returns 2: the heading goes in (0,2), the format goes to every row of the
    // column, and the old column 2 moves to 3.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("New"), DT_RIGHT | DT_SINGLELINE, 2), 2);
    EXPECT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetItemText(0, 2), QStringLiteral("New"));
    EXPECT_TRUE(grid.GetModified(0, 2));
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("1:2")); // the old column moved right
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(grid.GetCell(r, 2)->GetFormat(), DT_RIGHT | DT_SINGLELINE);
    // The new column is as wide as its heading text measures.
    EXPECT_EQ(grid.GetColumnWidth(2), grid.GetCell(0, 2)->MeasureText(QStringLiteral("New")).width());
    // The column count as index appends.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("End"), DT_LEFT, 4), 4);
    EXPECT_EQ(grid.GetItemText(0, 4), QStringLiteral("End"));

    // An empty grid gains one row so the heading has a cell, and the column's index is 0.
    GridCore empty;
    EXPECT_EQ(empty.InsertColumn(QStringLiteral("A")), 0);
    EXPECT_EQ(empty.GetRowCount(), 1);
    EXPECT_EQ(empty.GetItemText(0, 0), QStringLiteral("A"));
}

TEST(GridShape, InsertRowAppendsOnlyWithMinusOne)
{
    GridCore grid(3, 2, 1, 1);
    // Index 3, the row count, is refused here, although InsertColumn appends at its count; index 0
    // is the fixed row.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("x"), 3), -1);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("x"), 0), -1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    // -1 appends after the last row and returns its index, 3; the row is as tall as its heading
    // text measures.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("last"), -1), 3);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("last"));
    EXPECT_EQ(grid.GetRowHeight(3), grid.GetCell(3, 0)->MeasureText(QStringLiteral("last")).height());
    // An empty heading takes the fixed-row default cell's height.
    grid.GetDefaultCell(1, 0)->SetHeight(33);
    // Inserting at row 1 makes 5 rows in all; the new row's column 0 is in the fixed column and
    // its column 1 is not fixed.
    EXPECT_EQ(grid.InsertRow(QString(), 1), 1);
    EXPECT_EQ(grid.GetRowHeight(1), 33);
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(fixedBits(grid, 1, 0), kFixedColBits);
    EXPECT_EQ(fixedBits(grid, 1, 1), 0u);

    GridCore empty;
    // An empty grid gains one column so the heading has a cell, and the row's index is 0.
    EXPECT_EQ(empty.InsertRow(QStringLiteral("1")), 0);
    EXPECT_EQ(empty.GetColumnCount(), 1);
}

TEST(GridShape, GrowingColumnsResetsTheColumnOrder)
{
    GridCore grid(2, 3);
    fillCells(grid);
    // Moving column 0 to place 2 shows its text "0:0" at column 2.
    ASSERT_TRUE(grid.MoveColumnInOrder(0, 2));
    EXPECT_EQ(grid.GetItemText(0, 2), QStringLiteral("0:0"));
    // Growing the column count resets the order to 0..3, so "0:0" is back in column 0.
    ASSERT_TRUE(grid.SetColumnCount(4));
    EXPECT_EQ(grid.GetColumnOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("0:0"));
}

TEST(GridShape, AutoSizeTakesTheWidestCellOfItsScope)
{
    GridCore grid(3, 2, 1, 0);
    grid.SetItemText(0, 1, QStringLiteral("a much longer heading text"));
    grid.SetItemText(2, 1, QStringLiteral("short"));
    // Both widths come from MeasureCell; the ASSERT makes sure the heading is wider, so the two
    // styles must give different results.
    const int header = grid.GetCell(0, 1)->MeasureCell(nullptr).width();
    const int data = grid.GetCell(2, 1)->MeasureCell(nullptr).width();
    ASSERT_GT(header, data);

    // GVS_DATA sizes the column from the data rows only, which gives the width of "short";
    // GVS_BOTH also counts the heading, which gives the wider heading width.
    grid.SetAutoSizeStyle(GVS_DATA);
    ASSERT_TRUE(grid.AutoSizeColumn(1));
    EXPECT_EQ(grid.GetColumnWidth(1), data);
    grid.SetAutoSizeStyle(GVS_BOTH);
    ASSERT_TRUE(grid.AutoSizeColumn(1));
    EXPECT_EQ(grid.GetColumnWidth(1), header);

    // A hidden column stays hidden.
    grid.SetColumnWidth(0, 0);
    // A column of width 0 counts as hidden: AutoSizeColumn returns false for it, and
    // AutoSizeColumns leaves it at 0.
    EXPECT_FALSE(grid.AutoSizeColumn(0));
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.GetColumnWidth(0), 0);

    // The line break makes the text two lines tall, and AutoSizeRow sets row 1 to the height the
    // cell measures.
    grid.SetItemText(1, 0, QStringLiteral("tall\ntext"));
    ASSERT_TRUE(grid.AutoSizeRow(1));
    EXPECT_EQ(grid.GetRowHeight(1), grid.GetCell(1, 0)->MeasureCell(nullptr).height());
}

TEST(GridShape, DeleteAllItemsEmptiesTheGrid)
{
    GridCore grid(4, 4, 1, 1);
    grid.SetFocusedCell(2, 2);
    // Besides rows and columns, the fixed counts drop to 0, the focus becomes invalid and the grid
    // counts as modified.
    ASSERT_TRUE(grid.DeleteAllItems());
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
    EXPECT_TRUE(grid.GetModified());
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
}

TEST(GridShape, ReplaceCellHandsTheOldCellBack)
{
    GridCore grid(2, 2);
    grid.SetItemText(1, 1, QStringLiteral("old"));
    std::unique_ptr<CGridCellBase> cell = std::make_unique<CGridCell>();
    cell->SetText(QStringLiteral("new"));
    // ReplaceCell swaps the cells: the grid takes the new one, and the unique_ptr passed in now
    // holds the old one, with its text "old".
    ASSERT_TRUE(grid.ReplaceCell(1, 1, cell));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("new"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetText(), QStringLiteral("old"));
    // Row 2 is outside the 2x2 grid, so the call fails and the pointer keeps the old cell.
    EXPECT_FALSE(grid.ReplaceCell(2, 0, cell));
    EXPECT_EQ(cell->GetText(), QStringLiteral("old"));
}

TEST(GridShape, VirtualModeAsksTheOwnerForEveryCell)
{
    GridCore grid(3, 3, 1, 1);
    // Virtual mode is on before the resize, so the grid takes 100000 rows by 100 columns, with one
    // fixed row.
    grid.SetVirtualMode(1);
    grid.SetRowCount(100000);
    grid.SetColumnCount(100);
    grid.SetFixedRowCount(1);
    int asked = 0;
    // The handler answers GVN_GETDISPINFO by filling in text and back colour and counting each
    // request; any other code is left alone.
    grid.SetNotifyHandler([&](GRIDCELLNOTIFY& record) -> LResult {
        if (record.hdr.code == GVN_GETDISPINFO) {
            ++asked;
            record.strText = QStringLiteral("v%1.%2").arg(record.iRow).arg(record.iColumn);
            record.crBkClr = 0x0000FF;
        }
        return 0;
    });
    EXPECT_EQ(grid.GetItemText(99999, 42), QStringLiteral("v99999.42"));
    EXPECT_EQ(grid.GetCell(5, 5)->GetBackColour(), 0x0000FFu);
    // Two requests, one for each read above: the text of (99999,42) and the cell at (5,5).
    EXPECT_EQ(asked, 2);
    // Nothing is stored in virtual mode.
    EXPECT_FALSE(grid.SetItemText(5, 5, QStringLiteral("x")));
}

} // namespace

namespace {

// A cell that takes no text with a digit in it.
class NoDigitsCell : public CGridCell
{
public:
    // Refuses any text containing a digit: "n3w" fails because of the 3, while "new" passes.
    BOOL AcceptEditText(const QString& text) override
    {
        return !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    }
};

TEST(GridShape, TheCellTypeDecidesWhichEditsAreTaken)
{
    GridCore grid;
    // The factory is set before SetRowCount and SetColumnCount, so the cells those calls make are
    // NoDigitsCell, which the dynamic_cast checks.
    grid.SetDefaultCellType(
        []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<NoDigitsCell>(); });
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    ASSERT_NE(dynamic_cast<NoDigitsCell*>(grid.GetCell(1, 1)), nullptr);
    grid.SetItemText(1, 1, QStringLiteral("old"));
    // CommitCellEdit stores text the cell accepts, and CheckCellEdit asks the cell first; the
    // refused "n3w" leaves "new" in place.
    grid.CommitCellEdit(1, 1, QStringLiteral("new"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("new"));
    EXPECT_FALSE(grid.CheckCellEdit(1, 1, QStringLiteral("n3w")));
    grid.CommitCellEdit(1, 1, QStringLiteral("n3w"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("new"));
    // No cell: nothing to refuse.
    EXPECT_TRUE(grid.CheckCellEdit(5, 5, QStringLiteral("1")));
}

TEST(GridShape, VirtualModeCallbackAndCacheHints)
{
    GridCore grid;
    grid.SetVirtualMode(1);
    grid.SetRowCount(10);
    grid.SetColumnCount(4);
    // Static, so the capture-free lambda below can still count calls.
    static int calls = 0;
    // The callback receives each record with the value 7 passed here, which appears as the third
    // part of every text.
    grid.SetCallbackFunc(
        [](GV_DISPINFO* record, LParam data) -> BOOL {
            ++calls;
            record->strText = QStringLiteral("%1/%2/%3").arg(record->iRow).arg(record->iColumn).arg(data);
            return 1;
        },
        7);
    std::vector<CCellRange> hints;
    // Records each cache-hint range the grid sends.
    grid.SetCacheHintHandler([&](const GV_CACHEHINT& hint) { hints.push_back(hint.range); });
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("2/3/7"));
    grid.SelectCellRange(1, 1, 2, 2);
    // Copying the 2x2 selection asks the callback for each cell, with tabs between columns and CR
    // LF between rows. The grid sends the range as a hint first and an empty CCellRange after it.
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("1/1/7\t1/2/7\r\n2/1/7\t2/2/7"));
    EXPECT_EQ(hints, (std::vector<CCellRange>{CCellRange(1, 1, 2, 2), CCellRange()}));
    // A row inserted in the middle shows the owner's next row there.
    EXPECT_EQ(grid.InsertRow(QString(), 3), 3);
    // After the insert at row 3, row 3 shows the owner's row 10, one past the old last row 9, and
    // row 4 shows what row 3 showed before.
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("10/1/7"));
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("3/1/7"));
    EXPECT_GT(calls, 0);
}

TEST(GridShape, ImagesDrawBeforeTheTextAndWidenTheCell)
{
    GridCore grid(2, 2);
    // The width without an image, for comparison once the 8-pixel image is set.
    const int plain = grid.GetCell(1, 1)->MeasureCell(nullptr).width();
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The image list holds one 8x8 red image, at index 0.
    grid.SetImageList({red});
    ASSERT_TRUE(grid.SetItemImage(1, 1, 0));
    EXPECT_EQ(grid.GetCell(1, 1)->MeasureCell(nullptr).width(), plain + 8);
    QRect area(0, 0, 100, 20);
    grid.GetCell(1, 1)->GetTextArea(&area);
    // The text starts after the margin, the 8-pixel image and one more pixel.
    EXPECT_EQ(area.left(), int(grid.GetCell(1, 1)->GetMargin()) + 8 + 1);

    grid.SetColumnWidth(1, 60);
    grid.SetRowHeight(1, 30);
    // A 300x200 window, so the 60x30 cell at (1,1) is painted in full.
    RecordingWindow window(grid, QSize(300, 200));
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    grid.OnDraw(painter, image.rect());
    painter.end();
    QRect cell;
    grid.GetCellRect(1, 1, &cell);
    const int margin = int(grid.GetCell(1, 1)->GetMargin());
    // A pixel just inside the margin at the cell's top left must be red, so the image is drawn
    // there.
    EXPECT_EQ(image.pixel(cell.left() + margin + 2, cell.top() + margin + 2), qRgb(255, 0, 0));
    EXPECT_TRUE(grid.SetItemData(1, 1, 99));
    EXPECT_EQ(grid.GetItemData(1, 1), 99);
}

TEST(GridShape, FontAndDesktopColourChangesReachTheDefaultCells)
{
    GridCore grid(2, 2, 1, 1);
    // A copy of the default font with only its height changed, to -30; a negative LOGFONT height
    // gives the character height.
    LOGFONTW big = *grid.GetDefaultCell(0, 0)->GetFont();
    big.lfHeight = -30;
    const int height = grid.GetDefaultCell(1, 1)->GetHeight();
    grid.OnSetFont(big);
    // All four default cells take the new font and become taller than before.
    for (const auto& fixed :
         {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(1, 1)}) {
        EXPECT_EQ(grid.GetDefaultCell(fixed.first, fixed.second)->GetFont()->lfHeight, -30);
        EXPECT_GT(grid.GetDefaultCell(fixed.first, fixed.second)->GetHeight(), height);
    }

    // A colour set by hand on the default cell for (1,0), to show that it survives the desktop
    // colour change.
    grid.GetDefaultCell(1, 0)->SetBackColour(0x123456);
    const QPalette old = QGuiApplication::palette();
    QPalette changed = old;
    changed.setColor(QPalette::Base, QColor(1, 2, 3));
    changed.setColor(QPalette::Button, QColor(4, 5, 6));
    // The palette is changed only for OnSysColorChange and restored at once, so later code sees
    // the old palette.
    QGuiApplication::setPalette(changed);
    grid.OnSysColorChange();
    QGuiApplication::setPalette(old);
    // The default cell for (0,0) takes the Base colour, and the one for (0,1) takes Button.
    EXPECT_EQ(grid.GetDefaultCell(0, 0)->GetBackColour(), makeColourRef(1, 2, 3));
    EXPECT_EQ(grid.GetDefaultCell(0, 1)->GetBackColour(), makeColourRef(4, 5, 6));
    // A colour the caller chose stays.
    EXPECT_EQ(grid.GetDefaultCell(1, 0)->GetBackColour(), 0x123456u);
}

TEST(GridShape, NothingIsPaintedOrInvalidatedWhileDrawingIsOff)
{
    GridCore grid(3, 3);
    RecordingWindow window(grid);
    // With redraw off, neither the text change, RedrawCell, Refresh nor OnDraw may invalidate or
    // paint; the image is filled black, so any drawing by OnDraw would show.
    grid.SetRedraw(0);
    // Clears what creating the window recorded, so only calls made after SetRedraw(0) count.
    window.invalidated.clear();
    window.fullRepaints = 0;
    grid.SetItemText(1, 1, QStringLiteral("x"));
    grid.RedrawCell(1, 1);
    grid.Refresh();
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    grid.OnDraw(painter, image.rect());
    painter.end();
    EXPECT_TRUE(window.invalidated.empty());
    EXPECT_EQ(window.fullRepaints, 0);
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    // Turning redraw back on does exactly one full repaint.
    grid.SetRedraw(1);
    EXPECT_EQ(window.fullRepaints, 1);
}

} // namespace
