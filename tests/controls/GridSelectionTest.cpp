// Focus, selection ranges, modified marks and sorting.
#include "GridTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Walks every cell, fixed ones included, in row-major order, and returns those whose state has
// GVIS_SELECTED; that order lets tests compare the result with a literal list.
std::vector<CCellID> selectedCells(const GridCore& grid)
{
    std::vector<CCellID> cells;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const bool bit = (grid.GetItemState(r, c) & GVIS_SELECTED) != 0;
            // Checks on every cell that the state bit and IsCellSelected agree, so every test
            // using this helper also checks that the two views of the selection stay in step.
            EXPECT_EQ(bit, bool(grid.IsCellSelected(r, c))) << r << "," << c;
            if (bit)
                cells.push_back(CCellID(r, c));
        }
    return cells;
}

TEST(GridFocus, MovesIntoTheScrollingCellsAndKeepsOneFocusBit)
{
    // A 5x5 grid with 2 fixed rows and 1 fixed column, so the first scrolling cell is (2,1).
    GridCore grid(5, 5, 2, 1);
    // SetFocusedCell returns the previous focus, which is a default CCellID here because nothing
    // was focused yet. The fixed cell (0,0) is not refused: focus lands on (2,1) instead.
    EXPECT_EQ(grid.SetFocusedCell(0, 0), CCellID());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
    EXPECT_TRUE(grid.GetCell(2, 1)->IsFocused());
    // Moving the focus returns the old cell and clears its focus bit, so only one cell carries the
    // bit.
    EXPECT_EQ(grid.SetFocusedCell(4, 3), CCellID(2, 1));
    EXPECT_FALSE(grid.GetCell(2, 1)->IsFocused());
    EXPECT_TRUE(grid.GetCell(4, 3)->IsFocused());
    // (-1,-1) removes the focus, and no cell keeps the bit.
    grid.SetFocusedCell(-1, -1);
    EXPECT_FALSE(grid.GetCell(4, 3)->IsFocused());
}

TEST(GridFocus, RepaintsTheHeadersOfTheFocusRowAndColumn)
{
    GridCore grid(5, 5, 1, 1);
    RecordingWindow window(grid);
    grid.SetFocusedCell(2, 2);
    // The record is cleared after the first move, so it holds only what the second move
    // invalidated: focus goes from column 2 to column 3 on the same row 2.
    window.invalidated.clear();
    grid.SetFocusedCell(2, 3);
    QRect oldHeader;
    QRect newHeader;
    grid.GetCellRect(0, 2, &oldHeader);
    grid.GetCellRect(0, 3, &newHeader);
    // An invalidated rectangle is matched against the cell rectangle grown by one pixel on the
    // right and bottom.
    const auto invalidated = [&](const QRect& rect) {
        return std::find(window.invalidated.begin(), window.invalidated.end(), rect.adjusted(0, 0, 1, 1)) !=
               window.invalidated.end();
    };
    EXPECT_TRUE(invalidated(oldHeader));
    EXPECT_TRUE(invalidated(newHeader));
    QRect rowHeader;
    grid.GetCellRect(2, 0, &rowHeader);
    EXPECT_FALSE(invalidated(rowHeader)); // the row did not change
}

TEST(GridSelection, RangesStayOutOfTheFixedCellsAndReplaceEachOther)
{
    GridCore grid(6, 6, 1, 1);
    // The request (0,0)-(2,2) is clipped to (1,1)-(2,2), a 2x2 block of 4 cells with none of them
    // fixed.
    grid.SelectCellRange(0, 0, 2, 2);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 2, 2));
    EXPECT_EQ(selectedCells(grid).size(), 4u);

    // The new range replaces the old one, so the count stays 4 rather than becoming 8.
    grid.SelectCellRange(4, 4, 5, 5);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(4, 4, 5, 5));
    EXPECT_EQ(selectedCells(grid).size(), 4u);

    // Deselecting part of the range.
    grid.SelectCellRange(4, 4, 4, 5, 0, 0);
    // The call above, with 0 for its two extra arguments, deselected row 4 of the 4..5 block, so
    // only (5,4) and (5,5) remain, in row-major order.
    EXPECT_EQ(selectedCells(grid), (std::vector<CCellID>{CCellID(5, 4), CCellID(5, 5)}));

    // A range beyond the grid selects nothing; all -1 clears.
    grid.SelectCellRange(1, 1, 9, 9);
    // The range (1,1)-(9,9) runs past the 6x6 grid and selects nothing, unlike the fixed-cell
    // overlap above, which was clipped.
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    grid.SelectCellRange(2, 2, 3, 3);
    grid.SelectCellRange(-1, -1, -1, -1);
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

TEST(GridSelection, RememberedCellsStayBesideANewRange)
{
    GridCore grid(6, 6, 1, 1);
    grid.SelectCellRange(1, 1, 1, 1);
    // RememberSelection keeps (1,1) selected through the next SelectCellRange, so the count is 1
    // plus the 2x2 range, which is 5.
    grid.RememberSelection();
    grid.SelectCellRange(3, 3, 4, 4);
    EXPECT_EQ(grid.GetSelectedCount(), 5);
    EXPECT_TRUE(grid.IsCellSelected(1, 1));
    // Once the remembered cells are forgotten, a new range replaces everything again, leaving only
    // (3,3).
    grid.ForgetRememberedSelection();
    grid.SelectCellRange(3, 3, 3, 3);
    EXPECT_EQ(grid.GetSelectedCount(), 1);
}

TEST(GridSelection, CellStateKeepsTheSelectionInStep)
{
    GridCore grid(3, 3);
    // The selected bit passed to SetCellState selects the cell, so IsCellSelected agrees with it.
    ASSERT_TRUE(grid.SetCellState(1, 2, GVIS_SELECTED | GVIS_READONLY));
    EXPECT_TRUE(grid.IsCellSelected(1, 2));
    EXPECT_TRUE(grid.GetCell(1, 2)->IsReadOnly());
    // A state written without GVIS_SELECTED deselects the cell and drops it from GetSelectedCount,
    // while the read-only flag stays.
    ASSERT_TRUE(grid.SetCellState(1, 2, GVIS_READONLY));
    EXPECT_FALSE(grid.IsCellSelected(1, 2));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

// 70000 rows is more than 16 bits can hold. 69999 & 0xFFFF is 4463, a different row, which must
// stay unselected, so row indexes are not cut to 16 bits.
TEST(GridSelection, RowsBeyondSixteenBitsAreTheirOwnCells)
{
    GridCore grid(70000, 2);
    grid.SelectCellRange(70000 - 1, 1, 70000 - 1, 1);
    EXPECT_TRUE(grid.IsCellSelected(69999, 1));
    EXPECT_FALSE(grid.IsCellSelected(69999 & 0xFFFF, 1));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(69999, 1, 69999, 1));
}

TEST(GridSelection, NothingIsSelectedWhileSelectionIsOff)
{
    GridCore grid(4, 4);
    grid.SelectCellRange(0, 0, 1, 1);
    // Turning selection off drops the 2x2 selection already made, and SelectAllCells then selects
    // nothing.
    grid.EnableSelection(0);
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    grid.SelectAllCells();
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

TEST(GridModified, CellMarksTheGridAndClearingTheGridClearsEveryCell)
{
    GridCore grid(3, 3);
    // Passing 0 clears the mark on the grid and on every cell, so the test starts from an
    // unmodified grid.
    grid.SetModifiedFlag(0);
    EXPECT_FALSE(grid.GetModified());
    // Changing a cell's text marks both that cell and the grid.
    grid.SetItemText(1, 1, QStringLiteral("x"));
    EXPECT_TRUE(grid.GetModified(1, 1));
    EXPECT_TRUE(grid.GetModified());
    // Clearing the grid flag also clears the cell's own mark.
    grid.SetModifiedFlag(0);
    EXPECT_FALSE(grid.GetModified(1, 1));
    // Formats and colours are not edits.
    grid.SetItemBackColor(2, 2, 0xFF);
    grid.SetItemFormat(2, 2, DT_RIGHT);
    EXPECT_FALSE(grid.GetModified());
}

TEST(GridModified, ModifyingTheSortColumnClearsTheSortMark)
{
    // 4 rows by 3 columns, with row 0 fixed.
    GridCore grid(4, 3, 1, 0);
    fillCells(grid);
    // An ascending sort (1) on column 1 records 1 as the sort column.
    grid.SortByColumn(1, 1);
    EXPECT_EQ(grid.GetSortColumn(), 1);
    grid.SetItemText(2, 2, QStringLiteral("other column"));
    EXPECT_EQ(grid.GetSortColumn(), 1);
    // Editing a cell in the sort column resets the mark to -1, while the edit in column 2 above
    // left it alone.
    grid.SetItemText(2, 1, QStringLiteral("sort column"));
    EXPECT_EQ(grid.GetSortColumn(), -1);
}

// Rows of (key, original position): the key sorts, the position shows what stability keeps.
std::unique_ptr<GridCore> keyedGrid(const std::vector<QString>& keys)
{
    // Rows are the keys plus one heading row, with 2 columns: the key and its original index. The
    // grid is built on the heap, and callers hold the returned owner and work through a reference.
    auto owner = std::make_unique<GridCore>(int(keys.size()) + 1, 2, 1, 0);
    GridCore& grid = *owner;
    grid.SetItemText(0, 0, QStringLiteral("Key"));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        grid.SetItemText(int(i) + 1, 0, keys[i]);
        grid.SetItemText(int(i) + 1, 1, QString::number(i));
        // Row i+1 gets height 10+i, so after sorting a row's height shows which original row it
        // was: original index 7 has height 17.
        grid.SetRowHeight(int(i) + 1, 10 + int(i));
    }
    return owner;
}

// Collects texts from the first non-fixed row down, so results compare without the heading.
std::vector<QString> column(const GridCore& grid, int col)
{
    std::vector<QString> texts;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
        texts.push_back(grid.GetItemText(r, col));
    return texts;
}

// Builds QStrings from UTF-16 literals, so keys with non-ASCII characters keep their exact code
// units.
std::vector<QString> strings(std::initializer_list<const char16_t*> list)
{
    std::vector<QString> result;
    for (const char16_t* text : list)
        result.push_back(QString::fromUtf16(text));
    return result;
}

TEST(GridSort, OrdersByCodeUnitsAndKeepsEqualRowsInOrder)
{
    const std::vector<QString> keys =
        strings({u"b", u"B", u"a", u"b", u"é", u"Z", u"a", u"", u"\U0001F600", u"\uFF21"});
    const auto owner = keyedGrid(keys);
    GridCore& grid = *owner;
    // Focus and a selection are set before sorting so the test can check that the sort removes
    // both.
    grid.SetFocusedCell(3, 1);
    grid.SelectCellRange(2, 0, 3, 1);

    // Ascending: the empty key comes first and upper case comes before lower case. Equal keys keep
    // their original order: the two "a" keys stay as 2 then 6, and the two "b" keys as 0 then 3.
    ASSERT_TRUE(grid.SortByColumn(0, 1));
    // UTF-16 code units: the surrogate pair (0xD83D...) sorts before U+FF21.
    EXPECT_EQ(column(grid, 0),
              strings({u"", u"B", u"Z", u"a", u"a", u"b", u"b", u"é", u"\U0001F600", u"\uFF21"}));
    EXPECT_EQ(column(grid, 1), strings({u"7", u"1", u"5", u"2", u"6", u"0", u"3", u"4", u"8", u"9"}));
    // Heights travel with their rows, the heading stays, focus and selection are gone.
    EXPECT_EQ(grid.GetRowHeight(1), 10 + 7);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Key"));
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.GetSortColumn(), 0);

    // Descending (0) reverses the key order, but ties still keep their original order: "a" gives 2
    // then 6, and "b" gives 0 then 3.
    ASSERT_TRUE(grid.SortByColumn(0, 0));
    EXPECT_EQ(column(grid, 1), strings({u"9", u"8", u"4", u"0", u"3", u"2", u"6", u"5", u"1", u"7"}));
    EXPECT_FALSE(grid.GetSortAscending());
}

TEST(GridSort, RefusesColumnsAndRangesOutsideTheGrid)
{
    const auto owner = keyedGrid(strings({u"b", u"a"}));
    GridCore& grid = *owner;
    // Column 2 does not exist in a 2-column grid.
    EXPECT_FALSE(grid.SortByColumn(2, 1));
    // Both range calls return false and leave the rows in place; the first ends at row 5, past the
    // last row, which is 2.
    EXPECT_FALSE(grid.QuickSortRows(GridCore::CompareCellTexts, 0, 1, 0, 1, 5));
    EXPECT_FALSE(grid.QuickSortRows(GridCore::CompareCellTexts, 0, 1, 0, 2, 2));
    EXPECT_EQ(column(grid, 0), strings({u"b", u"a"}));
}

TEST(GridSort, OwnComparisonOverPartOfTheRows)
{
    const auto owner = keyedGrid(strings({u"3", u"10", u"2", u"1"}));
    GridCore& grid = *owner;
    // Returns a signed difference, so a negative, zero or positive result puts a before, level
    // with, or after b. Reading the texts as integers puts 10 after 3.
    const auto numeric = [](const CGridCellBase* a, const CGridCellBase* b, LParam) {
        return a->GetText().toInt() - b->GetText().toInt();
    };
    // Only rows 1..3 are sorted: "3", "10" and "2" become 2, 3, 10. Row 4, holding "1", is outside
    // the range and stays last.
    ASSERT_TRUE(grid.QuickSortRows(numeric, 0, 1, 0, 1, 3));
    EXPECT_EQ(column(grid, 0), strings({u"2", u"3", u"10", u"1"}));
    // Against a null second cell, CompareCellTexts returns 0, the same as equal.
    EXPECT_EQ(GridCore::CompareCellTexts(grid.GetCell(1, 0), nullptr, 0), 0);
}

TEST(GridSort, LargeGridSortsLikeAStableSortOfItsKeys)
{
    // The fixed seed 7 gives the same 5000 keys on every run, and keeping values below 300 makes
    // many of them duplicates, so stability is exercised.
    std::mt19937 random(7);
    std::vector<QString> keys;
    for (int i = 0; i < 5000; ++i)
        keys.push_back(QString::number(random() % 300));
    const auto owner = keyedGrid(keys);
    GridCore& grid = *owner;
    std::vector<std::pair<QString, int>> expected;
    for (std::size_t i = 0; i < keys.size(); ++i)
        expected.emplace_back(keys[i], int(i));
    // std::stable_sort with QString's operator< gives the reference order: code-unit comparison,
    // with ties left in their original positions.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_TRUE(grid.SortByColumn(0, 1));
    const std::vector<QString> positions = column(grid, 1);
    // ASSERT stops at the first row that differs rather than reporting thousands.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(positions[i], QString::number(expected[i].second)) << i;
}

} // namespace
