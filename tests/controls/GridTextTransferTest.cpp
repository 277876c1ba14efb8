// Copying selected cells as text and pasting text into cells, both ways.
#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GridCopy, SelectedCellsBecomeTabsAndLineEnds)
{
    GridCore grid(5, 5, 1, 1);
    fillCells(grid);
    // With nothing selected the copy is a null string, not an empty one.
    EXPECT_TRUE(grid.CopyTextFromGrid().isNull());

    grid.SelectCellRange(2, 2, 2, 2);
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("2:2"));

    grid.SelectCellRange(1, 1, 2, 3);
    // Fields are joined by a tab and rows by CR LF, and no line end follows the last row.
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("1:1\t1:2\t1:3\r\n2:1\t2:2\t2:3"));

    // An unselected cell inside the rectangle leaves an empty field.
    grid.SetCellState(1, 2, grid.GetItemState(1, 2) & ~GVIS_SELECTED);
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("1:1\t\t1:3\r\n2:1\t2:2\t2:3"));
}

TEST(GridCopy, HiddenRowsAndColumnsAreLeftOut)
{
    GridCore grid(5, 5, 1, 1);
    fillCells(grid);
    // A height or width of 0 hides the row or column. The copy drops it entirely, instead of
    // leaving an empty field the way an unselected cell does.
    grid.SetRowHeight(2, 0);
    grid.SetColumnWidth(2, 0);
    grid.SelectCellRange(1, 1, 3, 3);
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("1:1\t1:3\r\n3:1\t3:3"));
}

TEST(GridCopy, WideTextIsCopiedWhole)
{
    GridCore grid(2, 2);
    grid.SetItemText(0, 0, QStringLiteral("表格文字"));
    grid.SetItemText(0, 1, QStringLiteral("ÄÖÜ"));
    grid.SelectCellRange(0, 0, 0, 1);
    // Non-Latin and accented text comes out character for character.
    EXPECT_EQ(grid.CopyTextFromGrid(), QStringLiteral("表格文字\tÄÖÜ"));
}

TEST(GridPaste, FieldsSplitAtTabsAndCommasAndLinesFillRows)
{
    GridCore grid(5, 5, 1, 1);
    // A comma splits fields just as a tab does, and the space after it is dropped, so " two" lands
    // as "two".
    ASSERT_TRUE(grid.PasteTextToGrid(CCellID(1, 1), QStringLiteral("one, two\tthree")));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("one"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("two"));
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("three"));

    // Rows advance downward from the start cell while the column stays at 1.
    ASSERT_TRUE(grid.PasteTextToGrid(CCellID(2, 1), QStringLiteral("first\r\nsecond\r\n")));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("first"));
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("second"));
    // The final line end starts no further line.
    EXPECT_EQ(grid.GetItemText(4, 1), QString());
    // The pasted block is the selection.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 1, 3, 1));
}

TEST(GridPaste, TextLargerThanTheGridIsCutAtItsEdge)
{
    GridCore grid(4, 4, 1, 1);
    fillCells(grid);
    QStringList lines;
    for (int r = 0; r < 10; ++r)
        lines << QStringLiteral("a%1\tb%1\tc%1\td%1\te%1").arg(r);
    // Ten lines of five fields pasted at (2,2) in a 4x4 grid: only rows 2-3 and columns 2-3 take
    // text, cells outside keep theirs, the grid does not grow, and the selection covers only what
    // was written.
    ASSERT_TRUE(grid.PasteTextToGrid(CCellID(2, 2), lines.join(QStringLiteral("\r\n"))));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("a0"));
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("b0"));
    EXPECT_EQ(grid.GetItemText(3, 3), QStringLiteral("b1"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("1:1"));
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 2, 3, 3));
}

TEST(GridPaste, SkipsHiddenRowsAndReadOnlyCells)
{
    GridCore grid(5, 3);
    grid.SetRowHeight(1, 0);
    grid.SetCellState(2, 1, GVIS_READONLY);
    grid.SetItemText(2, 1, QStringLiteral("kept"));
    // A bare '\n' also ends a line. Row 1 is hidden, so the second line goes to row 2; there (2,0)
    // takes "c" while the read-only (2,1) keeps "kept".
    ASSERT_TRUE(grid.PasteTextToGrid(CCellID(0, 0), QStringLiteral("a\tb\nc\td")));
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(1, 0), QString());
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("c"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("kept"));
}

TEST(GridPaste, RefusedWithoutEditingOnAReadOnlyTargetOrByTheOwner)
{
    GridCore grid(3, 3);
    grid.SetCellState(0, 0, GVIS_READONLY);
    // A read-only target, a row past the end (row 3 of a 3-row grid), or a grid that is not
    // editable makes the whole paste return false.
    EXPECT_FALSE(grid.PasteTextToGrid(CCellID(0, 0), QStringLiteral("x")));
    EXPECT_FALSE(grid.PasteTextToGrid(CCellID(3, 0), QStringLiteral("x")));
    grid.SetEditable(0);
    EXPECT_FALSE(grid.PasteTextToGrid(CCellID(1, 1), QStringLiteral("x")));
    EXPECT_EQ(grid.GetItemText(1, 1), QString());

    grid.SetEditable(1);
    NotifyLog log(grid);
    // Answering -1 to GVN_ENDLABELEDIT vetoes the new text, yet the begin notice is still sent
    // exactly once.
    log.refuseCode = GVN_ENDLABELEDIT;
    grid.SetItemText(1, 1, QStringLiteral("old"));
    grid.PasteTextToGrid(CCellID(1, 1), QStringLiteral("new"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("old"));
    EXPECT_EQ(log.count(GVN_BEGINLABELEDIT), 1);
}

TEST(GridPaste, CopiedBlockPastesBackTheSame)
{
    GridCore grid(6, 6, 1, 1);
    fillCells(grid);
    grid.SelectCellRange(1, 1, 2, 3);
    const QString text = grid.CopyTextFromGrid();
    // Round trip: the 2x3 block copied from (1,1) lands at (4,2) through (5,4), and copying that
    // area gives back the same text.
    ASSERT_TRUE(grid.PasteTextToGrid(CCellID(4, 2), text));
    EXPECT_EQ(grid.GetItemText(4, 2), QStringLiteral("1:1"));
    EXPECT_EQ(grid.GetItemText(5, 4), QStringLiteral("2:3"));
    grid.SelectCellRange(4, 2, 5, 4);
    EXPECT_EQ(grid.CopyTextFromGrid(), text);
}

TEST(GridEditCommands, CopyCutPasteAndDeleteThroughTheWindow)
{
    GridCore grid(4, 4, 1, 1);
    RecordingWindow window(grid);
    fillCells(grid);
    grid.SetFocusedCell(1, 1);
    grid.SelectCellRange(1, 1, 1, 2);
    EXPECT_TRUE(grid.CanCopy());
    grid.OnEditCopy();
    // OnEditCopy writes the selection to the window's clipboard field through setClipboardText.
    EXPECT_EQ(window.clipboard, QStringLiteral("1:1\t1:2"));

    // SetCellState replaces the whole state, so (1,2) stays selected while becoming read-only; the
    // cut then clears only the writable selected cell.
    grid.SetCellState(1, 2, GVIS_SELECTED | GVIS_READONLY);
    grid.OnEditCut();
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("1:2"));

    window.clipboard = QStringLiteral("p\tq");
    grid.SelectCellRange(2, 2, 2, 2);
    EXPECT_TRUE(grid.CanPaste());
    // Paste reads the window's clipboard through clipboardText and starts at the selected cell
    // (2,2).
    grid.OnEditPaste();
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("p"));
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("q"));

    // Paste is not offered on a read-only focus cell.
    grid.SetFocusedCell(1, 2);
    EXPECT_FALSE(grid.CanPaste());
}

} // namespace
