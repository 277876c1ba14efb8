#pragma once

#include "WinTypes.h"

#include <Qt>

class CGridCtrl;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;

// Takes drags over a grid and hands them to the grid's drop handling. It takes nothing until
// it is registered for its grid; events for another window are answered with no effect.
// Member of its grid; the grid pointer is not owned. GUI thread.
class CGridDropTarget
{
public:
    CGridDropTarget() = default;
    virtual ~CGridDropTarget() = default;

    BOOL Register(CGridCtrl* grid);
    virtual void Revoke();
    bool IsRegistered() const { return m_bRegistered; }

    virtual int OnDragEnter(QWidget* window, QDragEnterEvent* event);
    virtual int OnDragOver(QWidget* window, QDragMoveEvent* event);
    virtual void OnDragLeave(QWidget* window, QDragLeaveEvent* event);
    virtual BOOL OnDrop(QWidget* window, QDropEvent* event);
    // The effect while the drag scrolls the window: copy with Ctrl held, else move.
    virtual int OnDragScroll(QWidget* window, Qt::KeyboardModifiers modifiers) const;

private:
    CGridCtrl* m_pGridCtrl = nullptr;
    bool m_bRegistered = false;
};
