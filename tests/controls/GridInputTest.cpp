// Keys, characters, mouse presses, drags of dividers, the auto-scroll timer, in-place edit
// commits and drag and drop, on a grid without widgets.
#include "GridTestSupport.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

// 6 x 6, one fixed row and column, rows of 20 and columns of 50; row 3 and column 4 hidden.
class GridInputFixture : public ::testing::Test
{
protected:
    // Members are built in declaration order, so grid exists before window and log receive it.
    // Zero sizes hide row 3 and column 4. After filling, the tests read each cell's text as
    // row:col, for example "2:1".
    GridInputFixture() : grid(6, 6, 1, 1), window(grid, QSize(400, 300)), log(grid)
    {
        for (int r = 0; r < 6; ++r)
            grid.SetRowHeight(r, 20);
        for (int c = 0; c < 6; ++c)
            grid.SetColumnWidth(c, 50);
        grid.SetRowHeight(3, 0);
        grid.SetColumnWidth(4, 0);
        fillCells(grid);
    }

    // The centre of a cell.
    QPoint at(int row, int col)
    {
        QRect rect;
        // A false return from GetCellRect adds a failure naming the cell, and the centre of the
        // unset rectangle is returned.
        EXPECT_TRUE(grid.GetCellRect(row, col, &rect)) << row << "," << col;
        return rect.center();
    }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A click is a press followed by a release at the same point with the same modifiers.
        grid.Input().OnLButtonDown(point, modifiers);
        grid.Input().OnLButtonUp(point, modifiers);
    }
    void drag(QPoint from, QPoint to)
    {
        grid.Input().OnLButtonDown(from, Qt::NoModifier);
        // A drag is a press, a single move with the left button held, and a release at the end
        // point.
        grid.Input().OnMouseMove(to, Qt::LeftButton, Qt::NoModifier);
        grid.Input().OnLButtonUp(to, Qt::NoModifier);
    }

    GridCore grid;
    RecordingWindow window;
    NotifyLog log;
};

TEST_F(GridInputFixture, KeysMoveTheFocusPastHiddenRowsAndColumnsButNotIntoFixedOnes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    struct Case
    {
        CCellID from;
        unsigned key;
        Qt::KeyboardModifiers modifiers;
        CCellID expected;
    } cases[] = {
        {{2, 1}, VK_DOWN, none, {4, 1}},
        {{1, 1}, VK_UP, none, {1, 1}},
        {{1, 3}, VK_RIGHT, none, {1, 5}},
        {{1, 1}, VK_LEFT, none, {1, 1}},
        {{1, 5}, VK_TAB, none, {2, 1}},
        {{5, 5}, VK_TAB, none, {5, 5}},
        {{2, 1}, VK_TAB, Qt::ShiftModifier, {1, 5}},
        {{2, 3}, VK_HOME, none, {2, 1}},
        {{4, 3}, VK_HOME, Qt::ControlModifier, {1, 1}},
        {{2, 2}, VK_END, none, {2, 5}},
        {{2, 2}, VK_END, Qt::ControlModifier, {5, 5}},
        {{2, 2}, VK_NEXT, none, {5, 2}},
    };
    for (const Case& c : cases) {
        grid.SetFocusedCell(c.from);
        // Clearing the log leaves only this key's notifications to be checked.
        log.entries.clear();
        grid.Input().OnKeyDown(c.key, c.modifiers);
        EXPECT_EQ(grid.GetFocusCell(), c.expected) << c.from.row << "," << c.from.col << " key " << c.key;
        // A key that does not move the focus is checked only for where the focus ends up.
        if (c.expected != c.from) {
            // The focus cell alone is selected, between the two selection notifications.
            EXPECT_EQ(grid.GetSelectedCellRange(),
                      CCellRange(c.expected.row, c.expected.col, c.expected.row, c.expected.col));
            EXPECT_EQ(log.codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED}));
        }
    }
}

TEST_F(GridInputFixture, ShiftExtendsTheSelectionFromWhereItStarted)
{
    grid.SetFocusedCell(1, 1);
    // The plain Right moves to (1,2), which becomes the start of the selection; Shift+Down and
    // Shift+Right then extend it to (2,3), giving rows 1 to 2 by columns 2 to 3, which is four
    // cells.
    grid.Input().OnKeyDown(VK_RIGHT, Qt::NoModifier);
    grid.Input().OnKeyDown(VK_DOWN, Qt::ShiftModifier);
    grid.Input().OnKeyDown(VK_RIGHT, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 2, 2, 3));
    EXPECT_EQ(grid.GetSelectedCount(), 4);
}

TEST_F(GridInputFixture, TabLeavesTheGridWhenToldTo)
{
    grid.SetFocusedCell(1, 1);
    // With this flag set, Tab asks the window to move to another control and the focus cell stays
    // where it was.
    grid.SetTabLeavesGrid(1);
    grid.Input().OnKeyDown(VK_TAB, Qt::NoModifier);
    EXPECT_EQ(window.controlMoves, 1);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
    EXPECT_TRUE(grid.Input().WantsTab(Qt::NoModifier));
    // WantsTab follows the handle-tab setting: true while Tab is handled, false once it is
    // switched off.
    grid.SetHandleTabKey(0);
    EXPECT_FALSE(grid.Input().WantsTab(Qt::NoModifier));
}

TEST_F(GridInputFixture, TypingOpensTheEditorOnlyWhereEditingIsAllowed)
{
    grid.SetFocusedCell(2, 2);
    // A Ctrl character and Escape open no editor.
    grid.Input().OnChar('x', Qt::ControlModifier);
    grid.Input().OnChar(VK_ESCAPE, Qt::NoModifier);
    EXPECT_EQ(window.editor(), nullptr);

    grid.SetCellState(2, 2, grid.GetItemState(2, 2) | GVIS_READONLY);
    grid.Input().OnChar('x', Qt::NoModifier);
    EXPECT_EQ(window.editor(), nullptr);

    grid.SetFocusedCell(2, 1);
    // The log refuses the begin-edit notification, which stops the editor from opening; clearing
    // refuseCode lets the next character through.
    log.refuseCode = GVN_BEGINLABELEDIT;
    grid.Input().OnChar('x', Qt::NoModifier);
    EXPECT_EQ(window.editor(), nullptr);

    log.refuseCode = 0;
    grid.Input().OnChar('x', Qt::NoModifier);
    ASSERT_NE(window.editor(), nullptr);
    EXPECT_EQ(window.editor()->firstChar, unsigned('x'));
    // The editor starts from the cell's current text and is given the character that was typed.
    EXPECT_EQ(window.editor()->text, QStringLiteral("2:1"));
    EXPECT_EQ(grid.GetEditingCell(), CCellID(2, 1));
    EXPECT_TRUE(grid.GetCell(2, 1)->IsEditing());
    // A second character goes to the open editor.
    grid.GetCell(2, 1)->BeginEdit(2, 1, QRect(), QPoint(), IDC_INPLACE_EDIT, 'y');
    EXPECT_EQ(window.editor()->passed, (std::vector<unsigned>{unsigned('y')}));
}

TEST_F(GridInputFixture, AnEditEndedByTabCommitsAndOpensTheNextCell)
{
    grid.SetFocusedCell(2, 1);
    // Clearing the modified flag first shows that only the commit sets it.
    grid.SetModifiedFlag(0);
    grid.Input().OnKeyDown(VK_F2, Qt::NoModifier);
    RecordingWindow::Editor* editor = window.editor();
    ASSERT_NE(editor, nullptr);
    editor->text = QStringLiteral("typed");
    log.entries.clear();
    // Finishing with Tab commits the text, sends one end-edit notification, moves the focus right
    // to (2,2) and opens a fresh editor there, with VK_TAB as its first character.
    editor->finish(VK_TAB);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("typed"));
    EXPECT_TRUE(grid.GetModified(2, 1));
    EXPECT_FALSE(grid.GetCell(2, 1)->IsEditing());
    EXPECT_EQ(log.count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    ASSERT_NE(window.editor(), editor);
    EXPECT_EQ(window.editor()->row, 2);
    EXPECT_EQ(window.editor()->col, 2);
    EXPECT_EQ(window.editor()->firstChar, VK_TAB);
}

TEST_F(GridInputFixture, AnUnchangedOrRefusedEditLeavesTheCell)
{
    grid.SetFocusedCell(2, 1);
    grid.SetModifiedFlag(0);
    grid.OnEditCell(2, 1, QPoint(), VK_LBUTTON);
    log.entries.clear();
    // Escape ends the edit with no end-edit notification and leaves the cell unmodified.
    window.editor()->finish(VK_ESCAPE);
    EXPECT_EQ(log.count(GVN_ENDLABELEDIT), 0);
    EXPECT_FALSE(grid.GetModified(2, 1));

    grid.OnEditCell(2, 1, QPoint(), VK_LBUTTON);
    // When the log refuses the end-edit notification, the typed text is dropped and the cell keeps
    // "2:1".
    log.refuseCode = GVN_ENDLABELEDIT;
    window.editor()->text = QStringLiteral("refused");
    window.editor()->finish(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("2:1"));
    EXPECT_FALSE(grid.GetCell(2, 1)->IsEditing());
}

TEST_F(GridInputFixture, AClickSelectsFocusesAndNotifiesInOrder)
{
    click(at(2, 2));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 2, 2, 2));
    // One click gives one command and one focus request. The timer started by the press is stopped
    // by the release.
    EXPECT_EQ(log.codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK}));
    EXPECT_EQ(window.commands, 1);
    EXPECT_EQ(window.focusTaken, 1);
    EXPECT_FALSE(window.timerRunning);

    // A second click on the focused cell's text opens the editor.
    click(at(2, 2));
    ASSERT_NE(window.editor(), nullptr);
    EXPECT_EQ(window.editor()->firstChar, VK_LBUTTON);
}

TEST_F(GridInputFixture, PressesInTheHeadersSelectColumnsRowsOrAll)
{
    // Dragging across the headers of columns 2 and 3 selects those columns in every non-fixed row,
    // 1 to 5. A click on the header of row 4 selects columns 1 to 5, and a click on the corner
    // selects every non-fixed cell.
    drag(at(0, 2), at(0, 3));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 2, 5, 3));
    click(at(4, 0));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(4, 1, 4, 5));
    click(at(0, 0));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 5, 5));
    // A press on a fixed cell leaves no focus cell.
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
}

TEST_F(GridInputFixture, DraggingSelectsARectangleAndCtrlKeepsTheOldOne)
{
    // The drag selects the rectangle between its ends and leaves the focus on the end cell.
    drag(at(1, 1), at(4, 2));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 4, 2));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 2));
    // Ctrl adds (5,5) and keeps the earlier rectangle, while a plain click afterwards leaves a
    // single selected cell.
    click(at(5, 5), Qt::ControlModifier);
    EXPECT_TRUE(grid.IsCellSelected(5, 5));
    EXPECT_TRUE(grid.IsCellSelected(1, 1));
    click(at(4, 4));
    EXPECT_EQ(grid.GetSelectedCount(), 1);
}

TEST_F(GridInputFixture, TheTimerSelectsDownwardsWhileThePointerIsBelowTheGrid)
{
    // Forty rows of 20 pixels make 800 pixels, more than the 300-pixel window, so there is room to
    // scroll.
    grid.SetRowCount(40);
    for (int r = 6; r < 40; ++r)
        grid.SetRowHeight(r, 20);
    grid.Input().OnLButtonDown(at(1, 1), Qt::NoModifier);
    EXPECT_TRUE(window.timerRunning);
    // A pointer at y 350 is below the 300-pixel window; each timer tick extends the selection
    // downward and scrolls.
    window.pointer = QPoint(at(1, 1).x(), 350);
    for (int tick = 0; tick < 5; ++tick)
        grid.Input().OnTimer(GRID_AUTOSCROLL_TIMER);
    const CCellRange selected = grid.GetSelectedCellRange();
    EXPECT_EQ(selected.GetMinRow(), 1);
    EXPECT_GE(selected.GetMaxRow(), 16);
    EXPECT_GT(grid.Viewport().GetScrollPos(SB_VERT), 0);
    grid.Input().OnLButtonUp(window.pointer, Qt::NoModifier);
    EXPECT_FALSE(window.timerRunning);
}

TEST_F(GridInputFixture, DividersSizeTheColumnLeftOfThemAndMayHideIt)
{
    QRect col3;
    grid.GetCellRect(0, 3, &col3);
    // Two pixels right of column 3's left edge: the divider of column 2.
    const QPoint press(col3.left() + 2, 10);
    grid.Input().OnMouseMove(press, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(grid.Input().GetMouseMode(), MOUSE_OVER_COL_DIVIDE);
    EXPECT_EQ(window.cursor, GridCursor::SizeWE);
    grid.Input().OnLButtonDown(press, Qt::NoModifier);
    EXPECT_EQ(grid.Input().GetMouseMode(), MOUSE_SIZING_COL);
    QRect col2;
    grid.GetCellRect(0, 2, &col2);
    // While sizing, the move shows a tracking line; the width is applied only on release, as the
    // distance from column 2's left edge, 80 here.
    grid.Input().OnMouseMove(QPoint(col2.left() + 80, 10), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(window.trackingLine.isNull());
    grid.Input().OnLButtonUp(QPoint(col2.left() + 80, 10), Qt::NoModifier);
    EXPECT_EQ(grid.GetColumnWidth(2), 80);
    EXPECT_TRUE(window.trackingLine.isNull());

    // Left of the column's start: hidden while columns may shrink to nothing, else one pixel.
    grid.GetCellRect(0, 3, &col3);
    grid.Input().OnLButtonDown(QPoint(col3.left() + 1, 10), Qt::NoModifier);
    // A release 10 pixels left of column 2's start asks for a negative width, which becomes 0
    // while columns may hide.
    grid.Input().OnLButtonUp(QPoint(col2.left() - 10, 10), Qt::NoModifier);
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
    grid.SetColumnWidth(2, 50);
    // With hiding switched off, the same release leaves column 2 one pixel wide.
    grid.SetAllowColHide(0);
    grid.GetCellRect(0, 3, &col3);
    grid.Input().OnMouseMove(QPoint(col3.left() + 1, 10), Qt::NoButton, Qt::NoModifier);
    grid.Input().OnLButtonDown(QPoint(col3.left() + 1, 10), Qt::NoModifier);
    grid.Input().OnLButtonUp(QPoint(col2.left() - 10, 10), Qt::NoModifier);
    EXPECT_EQ(grid.GetColumnWidth(2), 1);
}

TEST_F(GridInputFixture, ADoubleClickOnADividerSizesTheColumnToItsWidestCell)
{
    grid.SetItemText(2, 1, QStringLiteral("a text much wider than fifty pixels"));
    QRect col1;
    grid.GetCellRect(0, 1, &col1);
    // One pixel inside column 1's right edge is the divider to the right of column 1.
    const QPoint divider(col1.right() - 1, 10);
    grid.Input().OnMouseMove(divider, Qt::NoButton, Qt::NoModifier);
    grid.Input().OnLButtonDown(divider, Qt::NoModifier);
    grid.Input().OnLButtonUp(divider, Qt::NoModifier);
    // The double click sizes column 1 to the width that the widest cell reports for itself.
    grid.Input().OnLButtonDblClk(divider, Qt::NoModifier);
    EXPECT_EQ(grid.GetColumnWidth(1), grid.GetCell(2, 1)->MeasureCell(nullptr).width());
}

TEST_F(GridInputFixture, RightClicksFocusAndNotify)
{
    grid.Input().OnRButtonUp(at(2, 2), Qt::NoModifier);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    // The window is 400 by 300, while the cells take 250 by 100 pixels, so this point hits no cell
    // and is reported as row and column -1.
    grid.Input().OnRButtonUp(QPoint(399, 299), Qt::NoModifier);
    // Each release logs one notification; the first is a right-click notification.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].code, NM_RCLICK);
    EXPECT_EQ(log.entries[1].row, -1);
    EXPECT_EQ(log.entries[1].col, -1);
}

TEST_F(GridInputFixture, DeleteAndCtrlKeysWorkOnTheSelection)
{
    drag(at(1, 1), at(1, 2));
    // Ctrl+C puts the selected cells on the clipboard, separated by a tab; Delete then empties
    // both cells.
    grid.Input().OnKeyDown('C', Qt::ControlModifier);
    EXPECT_EQ(window.clipboard, QStringLiteral("1:1\t1:2"));
    grid.Input().OnKeyDown(VK_DELETE, Qt::NoModifier);
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(1, 2), QString());
    grid.Input().OnKeyDown('A', Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 5, 5));
    grid.SelectCellRange(2, 1, 2, 1);
    // Paste fills from the selected top-left cell (2,1) across the row, in clipboard order.
    grid.Input().OnKeyDown('V', Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("1:1"));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("1:2"));
}

TEST_F(GridInputFixture, SelectedTextDraggedAwayAndMovedLeavesItsCellsEmpty)
{
    grid.EnableDragAndDrop(1);
    drag(at(1, 1), at(1, 2));
    // The window's drag callback reports a move, so the grid empties the cells the text came from.
    window.onDrag = [](const QString&) { return DROPEFFECT_MOVE; };
    // A press on an already selected cell followed by a five-pixel move starts the drag.
    grid.Input().OnLButtonDown(at(1, 2), Qt::NoModifier);
    grid.Input().OnMouseMove(at(1, 2) + QPoint(5, 0), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(1, 2), QString());

    // Without drag and drop a press on the selection starts no drag.
    grid.EnableDragAndDrop(0);
    drag(at(2, 1), at(2, 2));
    grid.Input().OnLButtonDown(at(2, 1), Qt::NoModifier);
    grid.Input().OnMouseMove(at(2, 1) + QPoint(5, 0), Qt::LeftButton, Qt::NoModifier);
    // With drag and drop off, the list holds only the earlier drag.
    EXPECT_EQ(window.dragged.size(), 1u);
}

TEST_F(GridInputFixture, TextDroppedOnTheGridIsPastedThere)
{
    grid.EnableDragAndDrop(1);
    // Row drag mode is off, so a drop pastes the text here rather than moving a row, as the
    // row-order test further down does.
    grid.EnableDragRowMode(0);
    drag(at(1, 1), at(1, 2));
    const QPoint target = at(4, 1);
    // The callback stands in for the drop target: it enters, drops and checks the drop highlight
    // while the drag is under way.
    window.onDrag = [&](const QString& text) {
        EXPECT_EQ(grid.Input().OnDragEnter(true, target, Qt::NoModifier), DROPEFFECT_MOVE);
        EXPECT_TRUE(grid.GetCell(4, 1)->IsDropTarget());
        EXPECT_TRUE(grid.Input().OnDrop(&text, target));
        EXPECT_FALSE(grid.GetCell(4, 1)->IsDropTarget());
        return DROPEFFECT_MOVE;
    };
    log.entries.clear();
    grid.Input().OnLButtonDown(at(1, 1), Qt::NoModifier);
    EXPECT_EQ(grid.Input().GetMouseMode(), MOUSE_PREPARE_DRAG);
    grid.Input().OnMouseMove(at(1, 1) + QPoint(5, 0), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(window.dragged, (std::vector<QString>{QStringLiteral("1:1\t1:2")}));
    EXPECT_EQ(log.count(GVN_BEGINDRAG), 1);
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("1:1"));
    EXPECT_EQ(grid.GetItemText(4, 2), QStringLiteral("1:2"));
    // The drop cleared the selection, so the move leaves the source as it was.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("1:1"));
    EXPECT_EQ(grid.Input().GetMouseMode(), MOUSE_NOTHING);

    // Read-only cells and drags without text take nothing.
    grid.SetCellState(5, 1, GVIS_READONLY);
    // A read-only cell and a drag without text take nothing; Ctrl over a writable cell asks for a
    // copy.
    EXPECT_EQ(grid.Input().OnDragOver(true, at(5, 1), Qt::NoModifier), DROPEFFECT_NONE);
    EXPECT_EQ(grid.Input().OnDragOver(false, at(5, 2), Qt::NoModifier), DROPEFFECT_NONE);
    EXPECT_EQ(grid.Input().OnDragOver(true, at(5, 2), Qt::ControlModifier), DROPEFFECT_COPY);
    // Leaving clears the drop highlight set by the last DragOver.
    grid.Input().OnDragLeave();
    EXPECT_FALSE(grid.GetCell(5, 2)->IsDropTarget());
}

TEST_F(GridInputFixture, AHeaderDraggedOntoAnotherMovesItsColumn)
{
    // Column drag is on, so a press on a header followed by a move drags the column instead of
    // selecting.
    grid.EnableColumnDrag(1);
    const QPoint target = at(0, 5);
    window.onDrag = [&](const QString& text) {
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(grid.Input().OnDragOver(false, target, Qt::NoModifier), DROPEFFECT_MOVE);
        grid.Input().OnDrop(nullptr, target);
        return DROPEFFECT_MOVE;
    };
    grid.Input().OnLButtonDown(at(0, 1), Qt::NoModifier);
    grid.Input().OnMouseMove(at(0, 1) + QPoint(5, 0), Qt::LeftButton, Qt::NoModifier);
    // Column 1 moves to header 5's place and the columns after it shift left one place: (0,5) now
    // reads "0:1", and (0,1) reads "0:2".
    EXPECT_EQ(grid.GetItemText(0, 5), QStringLiteral("0:1"));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("0:2"));
}

} // namespace

namespace {

TEST_F(GridInputFixture, HeaderPressesSortWhenAsked)
{
    // With header sort on, a click on a column header sorts by that column; a second click
    // reverses the order.
    grid.SetHeaderSort(1);
    grid.SetItemText(1, 2, QStringLiteral("b"));
    grid.SetItemText(2, 2, QStringLiteral("c"));
    grid.SetItemText(4, 2, QStringLiteral("a"));
    grid.SetItemText(5, 2, QStringLiteral("d"));
    // Row 3 is made visible and given "e", so five rows take part in the sort: ascending a to e,
    // then descending from e.
    grid.SetRowHeight(3, 20);
    grid.SetItemText(3, 2, QStringLiteral("e"));
    click(at(0, 2));
    EXPECT_EQ(grid.GetSortColumn(), 2);
    EXPECT_TRUE(grid.GetSortAscending());
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(5, 2), QStringLiteral("e"));
    click(at(0, 2));
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("e"));
}

TEST_F(GridInputFixture, ADropMovesThePressedRowInTheRowOrder)
{
    grid.EnableDragAndDrop(1);
    // Pressing and releasing on row 1 makes it the row that the drop moves.
    grid.Input().OnLButtonDown(at(1, 1), Qt::NoModifier);
    grid.Input().OnLButtonUp(at(1, 1), Qt::NoModifier);
    const QString text = QStringLiteral("x");
    EXPECT_TRUE(grid.Input().OnDrop(&text, at(4, 1)));
    // Row 1 moves to the drop's row and the rows between shift up a place: 0, 2, 3, 4, 1, 5.
    EXPECT_EQ(grid.GetRowOrder(), (std::vector<int>{0, 2, 3, 4, 1, 5}));
    // Row reordering takes the drop: no text is pasted.
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("4:1"));
}

TEST_F(GridInputFixture, ScrollPositionsAreKeptWithinTheBars)
{
    // Sixty rows of 20 pixels overflow the 300-pixel window, so the vertical bar has a limit above
    // 0.
    grid.SetRowCount(60);
    for (int r = 6; r < 60; ++r)
        grid.SetRowHeight(r, 20);
    // Positions beyond the bar are clamped to its limit, and the window receives the clamped
    // value.
    grid.SetScrollPosition(SB_VERT, 100000);
    EXPECT_EQ(grid.Viewport().GetScrollPos(SB_VERT), grid.Viewport().GetScrollLimit(SB_VERT));
    EXPECT_EQ(window.scrollPosition.y(), grid.Viewport().GetScrollLimit(SB_VERT));
    // A negative position becomes 0, which brings row 1, the first non-fixed row, back to the top.
    grid.SetScrollPosition(SB_VERT, -5);
    EXPECT_EQ(grid.Viewport().GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(grid.Viewport().GetTopleftNonFixedCell().row, 1);
}

} // namespace
