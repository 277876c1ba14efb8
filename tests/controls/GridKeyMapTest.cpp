// What a key does on a grid: the command it runs and the cell the focus moves to, by the
// rules of the grid's keyboard (hidden rows and columns skipped, fixed ones never entered).
#include "GridKeyMap.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// 6 x 6 with one fixed row and column; the given rows and columns are hidden.
GridKeyMap::Shape shape(std::set<int> hiddenRows, std::set<int> hiddenCols)
{
    // Each lambda captures its set by copy, so the returned Shape stays usable after the arguments
    // are gone, and any row or column not listed counts as shown.
    GridKeyMap::Shape s;
    s.rows = 6;
    s.cols = 6;
    // Row 0 and column 0 are fixed, so the cells a move may reach run from 1 to 5 on both axes.
    s.fixedRows = 1;
    s.fixedCols = 1;
    s.rowShown = [hiddenRows](int row) { return hiddenRows.count(row) == 0; };
    s.colShown = [hiddenCols](int col) { return hiddenCols.count(col) == 0; };
    return s;
}

// Each case names the rule it checks, and a failure prints that rule with the cell actually
// reached.
TEST(GridKeyMap, KeysChooseTheNextShownCellOutsideTheFixedOnes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // For "Down skips a hidden row": from (2,1), row 3 is hidden, so the next shown row is 4 and
    // the result is (4,1).
    const GridKeyMap::Shape middle = shape({3}, {4});      // row 3 and column 4 hidden
    // With rows and columns 1 and 5 hidden, the shown scrolling cells span 2..4 each way. Tab from
    // (2,4) has no shown column to its right, so it takes row 3's first shown column and gives
    // (3,2) with wrapped set.
    const GridKeyMap::Shape edges = shape({1, 5}, {1, 5}); // the first and last ones hidden
    struct Case
    {
        const char* rule;
        // This is a reference, bound to middle or edges, which outlive the cases array in this
        // scope.
        const GridKeyMap::Shape& shape;
        unsigned key;
        Qt::KeyboardModifiers modifiers;
        CCellID from;
        // Rows the page scrolled, signed: positive for Page Down and negative for Page Up. With 0,
        // Page Down goes to the last row and Page Up to row 1, the first scrolling row, since row
        // 0 is fixed.
        int pageRows;
        CCellID expected;
        // True only where Tab or Shift+Tab crossed into another row; Ctrl+Home and Ctrl+End change
        // row but still expect false.
        bool wrapped;
    } cases[] = {
        {"Down skips a hidden row", middle, VK_DOWN, none, {2, 1}, 0, {4, 1}, false},
        {"Down stays at the last row", middle, VK_DOWN, none, {5, 2}, 0, {5, 2}, false},
        {"Up skips a hidden row", middle, VK_UP, none, {4, 2}, 0, {2, 2}, false},
        {"Up never enters a fixed row", middle, VK_UP, none, {1, 2}, 0, {1, 2}, false},
        {"Right skips a hidden column", middle, VK_RIGHT, none, {1, 3}, 0, {1, 5}, false},
        {"Right stays at the last column", middle, VK_RIGHT, none, {1, 5}, 0, {1, 5}, false},
        {"Left skips a hidden column", middle, VK_LEFT, none, {1, 5}, 0, {1, 3}, false},
        {"Left never enters a fixed column", middle, VK_LEFT, none, {2, 1}, 0, {2, 1}, false},
        {"Tab takes the next column", middle, VK_TAB, none, {1, 2}, 0, {1, 3}, false},
        {"Tab after the last column takes the next shown row's first",
         middle,
         VK_TAB,
         none,
         {2, 5},
         0,
         {4, 1},
         true},
        {"Tab on the last cell stays", middle, VK_TAB, none, {5, 5}, 0, {5, 5}, false},
        {"Shift+Tab takes the previous column", middle, VK_TAB, shift, {1, 5}, 0, {1, 3}, false},
        {"Shift+Tab before the first column takes the previous row's last",
         middle,
         VK_TAB,
         shift,
         {4, 1},
         0,
         {2, 5},
         true},
        {"Shift+Tab on the first cell stays", middle, VK_TAB, shift, {1, 1}, 0, {1, 1}, false},
        {"Tab wraps to the first shown column", edges, VK_TAB, none, {2, 4}, 0, {3, 2}, true},
        {"Shift+Tab wraps to the last shown column", edges, VK_TAB, shift, {3, 2}, 0, {2, 4}, true},
        {"Page Down moves as far as the page scrolled", middle, VK_NEXT, none, {2, 1}, 2, {4, 1}, false},
        {"Page Down that scrolled nothing takes the last row",
         middle,
         VK_NEXT,
         none,
         {2, 1},
         0,
         {5, 1},
         false},
        {"Page Down past the end takes the last row", middle, VK_NEXT, none, {4, 1}, 3, {5, 1}, false},
        {"Page Up moves as far as the page scrolled", middle, VK_PRIOR, none, {4, 2}, -2, {2, 2}, false},
        {"Page Up that scrolled nothing takes the first scrolling row",
         middle,
         VK_PRIOR,
         none,
         {4, 2},
         0,
         {1, 2},
         false},
        {"Page Up past the top takes the first scrolling row",
         middle,
         VK_PRIOR,
         none,
         {2, 2},
         -3,
         {1, 2},
         false},
        {"Home takes the first column", middle, VK_HOME, none, {2, 3}, 0, {2, 1}, false},
        {"Ctrl+Home also takes the first row", middle, VK_HOME, ctrl, {4, 3}, 0, {1, 1}, false},
        {"Home skips hidden first columns", edges, VK_HOME, ctrl, {4, 4}, 0, {2, 2}, false},
        {"End takes the last column", middle, VK_END, none, {2, 2}, 0, {2, 5}, false},
        {"Ctrl+End also takes the last row", middle, VK_END, ctrl, {2, 2}, 0, {5, 5}, false},
        {"End skips hidden last columns", edges, VK_END, ctrl, {2, 2}, 0, {4, 4}, false},
        {"A letter moves nothing", middle, 'A', none, {2, 2}, 0, {2, 2}, false},
        {"Enter moves nothing", middle, VK_RETURN, none, {2, 2}, 0, {2, 2}, false},
    };
    // Every case goes through the same nextCell call, and EXPECT does not stop the loop, so all
    // broken rules are reported in one run.
    for (const Case& c : cases) {
        const GridKeyMap::Move move = GridKeyMap::nextCell(c.key, c.modifiers, c.from, c.shape, c.pageRows);
        // The message prints the reached cell as row,col; the expected cell is already in the case
        // table.
        EXPECT_EQ(move.cell, c.expected) << c.rule << ": " << move.cell.row << "," << move.cell.col;
        EXPECT_EQ(move.wrapped, c.wrapped) << c.rule;
    }
}

// commandFor takes the key, the modifiers and whether Tab may leave the grid. None marks key
// combinations that run no command.
TEST(GridKeyMap, CommandKeysRunTheirCommandWhateverElseIsHeld)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Modifiers combine as flags: Ctrl+Shift+Insert still gives Copy and Shift+Delete still gives
    // ClearSelection, while Ctrl+Down gives None.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    struct Case
    {
        unsigned key;
        Qt::KeyboardModifiers modifiers;
        // Matters only for Tab: with it set, plain Tab gives NextControl, but Shift+Tab gives
        // None, and so does plain Tab when it is not set.
        bool tabLeavesGrid;
        GridCommand expected;
    } cases[] = {
        {'C', ctrl, false, GridCommand::Copy},
        {VK_INSERT, ctrl, false, GridCommand::Copy},
        {VK_INSERT, ctrl | shift, false, GridCommand::Copy},
        {'A', ctrl, false, GridCommand::SelectAll},
        {'V', ctrl, false, GridCommand::Paste},
        {VK_INSERT, shift, false, GridCommand::Paste},
        {'X', ctrl, false, GridCommand::Cut},
        {VK_ADD, ctrl, false, GridCommand::AutoSizeColumns},
        {VK_DELETE, none, false, GridCommand::ClearSelection},
        {VK_DELETE, shift, false, GridCommand::ClearSelection},
        {VK_F2, none, false, GridCommand::EditFocusCell},
        {VK_TAB, none, true, GridCommand::NextControl},
        {VK_TAB, shift, true, GridCommand::None},
        {VK_TAB, none, false, GridCommand::None},
        {'C', none, false, GridCommand::None},
        {VK_INSERT, none, false, GridCommand::None},
        {VK_ADD, none, false, GridCommand::None},
        {VK_DOWN, ctrl, false, GridCommand::None},
    };
    // Modifiers are cast to int so the flag set prints as a number, next to the key code and the
    // Tab setting.
    for (const Case& c : cases)
        EXPECT_EQ(GridKeyMap::commandFor(c.key, c.modifiers, c.tabLeavesGrid), c.expected)
            << "key " << c.key << " modifiers " << int(c.modifiers) << " tab leaves " << c.tabLeavesGrid;
}

} // namespace
