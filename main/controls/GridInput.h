#pragma once

#include "CCellRange.h"
#include "GridHost.h"
#include "GridKeyMap.h"
#include "WinTypes.h"

#include <QPoint>
#include <QString>
#include <Qt>

class GridViewport;

// How a grid reacts to the mouse, the keyboard, the wheel, the auto-scroll timer and drags:
// the mouse mode, moving the focus cell, growing the selection, sizing rows and columns with
// the mouse, starting in-place edits and drags, and the notifications that go with them.
// Points are in the grid's client coordinates; keys are the codes of VirtualKeys.h. Part of a
// grid, which owns it and is its host; the viewport is the grid's. GUI thread.
class GridInput
{
public:
    GridInput(GridHost& grid, GridViewport& viewport);

    int GetMouseMode() const { return m_MouseMode; }
    void SetMouseMode(int mode) { m_MouseMode = mode; }
    CCellID GetSelectionStartCell() const { return m_SelectionStartCell; }
    void SetSelectionStartCell(const CCellID& cell) { m_SelectionStartCell = cell; }

    void OnMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnRButtonUp(QPoint point, Qt::KeyboardModifiers modifiers);
    // `delta` in eighths of a degree (120 per notch).
    void OnMouseWheel(int delta);
    void OnTimer(int id);
    void OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers);
    void OnChar(unsigned character, Qt::KeyboardModifiers modifiers);
    void OnCaptureChanged();
    // Whether the grid takes Tab itself (else it leaves the grid to the dialog).
    bool WantsTab(Qt::KeyboardModifiers modifiers) const;

    // Grows the selection from the selection start to `cell` by the mouse mode.
    void OnSelecting(const CCellID& cell);

    // Drag and drop of cell text and columns.
    void OnBeginDrag();
    int OnDragEnter(bool hasText, QPoint point, Qt::KeyboardModifiers modifiers);
    int OnDragOver(bool hasText, QPoint point, Qt::KeyboardModifiers modifiers);
    void OnDragLeave();
    BOOL OnDrop(const QString* text, QPoint point);

    // The ending key of an in-place edit, handled as a key press that opens the next edit.
    void ContinueAfterEdit(unsigned key);

private:
    const GridBehaviour& behaviour() const { return m_grid.Behaviour(); }
    // Sets the divider mode and cursor for a pointer with no button held.
    void updateHoverMode(QPoint point);
    // The row (vertical) or column whose bottom or right edge a press at `point` would move.
    int toSize(bool vertical, QPoint point) const;
    void finishSizing(QPoint point);
    // A key's command on the focus cell `focus`.
    void runCommand(GridCommand command, const CCellID& focus);
    // The scroll that Page Down, Page Up, Home and End make before the focus moves; the rows
    // the first scrolling row moved.
    int scrollBeforeMove(unsigned key, bool ctrl);
    GridKeyMap::Shape keyShape() const;
    // The focus goes to the cell a key chose: the selection follows it with its
    // notifications, and the grid scrolls it into view.
    void moveFocus(unsigned key, bool shift, const GridKeyMap::Move& move);
    // A cell the focus moved to out of view: one line toward it by the key.
    void scrollTowards(unsigned key, bool shift, bool wrapped);
    void setDropTarget(const CCellID& cell);

    GridHost& m_grid;
    GridViewport& m_viewport;
    int m_MouseMode = 0;
    CCellID m_SelectionStartCell;
    CCellID m_LeftClickDownCell;
    QPoint m_LeftClickDownPoint;
    int m_CurCol = -1;      // the column being dragged, -1 when none
    int m_sizingIndex = -1; // the row or column being sized
    int m_sizingStart = 0;  // its top or left edge
    CCellID m_LastDragOverCell;
};
