#include "GridKeyMap.h"

#include "VirtualKeys.h"

namespace {

struct KeyCommand
{
    unsigned key;
    Qt::KeyboardModifier held; // Qt::NoModifier: whatever is held
    GridCommand command;
};

// Looked up in order: the first entry whose key matches and whose modifier is held wins, so
// Ctrl+Shift+Insert copies.
constexpr KeyCommand kKeyCommands[] = {
    {'C', Qt::ControlModifier, GridCommand::Copy},
    {VK_INSERT, Qt::ControlModifier, GridCommand::Copy},
    {'A', Qt::ControlModifier, GridCommand::SelectAll},
    {'V', Qt::ControlModifier, GridCommand::Paste},
    {'X', Qt::ControlModifier, GridCommand::Cut},
    {VK_ADD, Qt::ControlModifier, GridCommand::AutoSizeColumns},
    {VK_INSERT, Qt::ShiftModifier, GridCommand::Paste},
    {VK_DELETE, Qt::NoModifier, GridCommand::ClearSelection},
    {VK_F2, Qt::NoModifier, GridCommand::EditFocusCell},
};

// The next shown index after `from` in `step` direction, from `fixed` to `count` - 1, or -1.
int nextShown(int from, int step, int fixed, int count, const std::function<bool(int)>& shown)
{
    for (int index = from + step; index >= fixed && index < count; index += step)
        if (!shown || shown(index))
            return index;
    return -1;
}

} // namespace

namespace GridKeyMap {

GridCommand commandFor(unsigned key, Qt::KeyboardModifiers modifiers, bool tabLeavesGrid)
{
    for (const KeyCommand& entry : kKeyCommands)
        if (entry.key == key && (entry.held == Qt::NoModifier || (modifiers & entry.held)))
            return entry.command;
    if (key == VK_TAB && !(modifiers & Qt::ShiftModifier) && tabLeavesGrid)
        return GridCommand::NextControl;
    return GridCommand::None;
}

Move nextCell(unsigned key, Qt::KeyboardModifiers modifiers, const CCellID& focus, const Shape& shape,
              int pageRows)
{
    const auto row = [&](int from, int step) {
        return nextShown(from, step, shape.fixedRows, shape.rows, shape.rowShown);
    };
    const auto col = [&](int from, int step) {
        return nextShown(from, step, shape.fixedCols, shape.cols, shape.colShown);
    };
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int firstRow = row(shape.fixedRows - 1, 1);
    const int firstCol = col(shape.fixedCols - 1, 1);
    const int lastRow = row(shape.rows, -1);
    const int lastCol = col(shape.cols, -1);
    // An index that is -1 (no such row or column) leaves the focus's own.
    const auto take = [](int index, int& into) {
        if (index >= 0)
            into = index;
    };
    Move move{focus, false};
    CCellID& next = move.cell;
    switch (key) {
    case VK_DOWN:
        take(row(focus.row, 1), next.row);
        break;
    case VK_UP:
        take(row(focus.row, -1), next.row);
        break;
    case VK_RIGHT:
        take(col(focus.col, 1), next.col);
        break;
    case VK_LEFT:
        take(col(focus.col, -1), next.col);
        break;
    case VK_TAB: {
        // Past the last column on to the first of the next row; Shift: the other way.
        const int step = (modifiers & Qt::ShiftModifier) ? -1 : 1;
        const int nextCol = col(focus.col, step);
        const int wrapRow = row(focus.row, step);
        const int wrapCol = step > 0 ? firstCol : lastCol;
        if (nextCol >= 0) {
            next.col = nextCol;
        } else if (wrapRow >= 0 && wrapCol >= 0) {
            next = CCellID(wrapRow, wrapCol);
            move.wrapped = true;
        }
        break;
    }
    case VK_NEXT:
    case VK_PRIOR: {
        // By as many rows as the page scroll moved; to the end when it moved none or too far.
        const int moved = focus.row + pageRows;
        if (pageRows == 0 || moved >= shape.rows || moved < shape.fixedRows)
            next.row = key == VK_NEXT ? shape.rows - 1 : shape.fixedRows;
        else
            next.row = moved;
        break;
    }
    case VK_HOME:
        take(firstCol, next.col);
        if (ctrl)
            take(firstRow, next.row);
        break;
    case VK_END:
        take(lastCol, next.col);
        if (ctrl)
            take(lastRow, next.row);
        break;
    default:
        break;
    }
    return move;
}

} // namespace GridKeyMap
