/*
 * Bridges Qt drag and drop on a grid to the grid's input handler. Register stores the grid and
 * turns on drops for both the grid and its viewport. Each drag callback forwards only when its
 * window is that grid, passing whether the data holds text, the position and the modifiers. The
 * grid returns a DROPEFFECT_ value, and answer turns it into accepting or ignoring the Qt event.
 */
#include "CGridDropTarget.h"

#include "CGridCtrl.h"
#include "GridDefs.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Only copy and move have Qt counterparts here; any other effect is answered as IgnoreAction.
Qt::DropAction qtAction(int effect)
{
    return effect == DROPEFFECT_COPY   ? Qt::CopyAction
           : effect == DROPEFFECT_MOVE ? Qt::MoveAction
                                       : Qt::IgnoreAction;
}

// Answers a drag event with the grid's effect.
void answer(QDropEvent* event, int effect)
{
    // No effect means the event is ignored, so Qt treats that position as not taking the drop.
    if (effect == DROPEFFECT_NONE) {
        event->ignore();
        return;
    }
    event->setDropAction(qtAction(effect));
    event->accept();
}

} // namespace

BOOL CGridDropTarget::Register(CGridCtrl* grid)
{
    if (!grid)
        return 0;
    m_pGridCtrl = grid;
    grid->setAcceptDrops(true);
    grid->viewport()->setAcceptDrops(true);
    m_bRegistered = true;
    return 1;
}

void CGridDropTarget::Revoke()
{
    if (m_pGridCtrl) {
        m_pGridCtrl->setAcceptDrops(false);
        m_pGridCtrl->viewport()->setAcceptDrops(false);
    }
    m_bRegistered = false;
}

int CGridDropTarget::OnDragEnter(QWidget* window, QDragEnterEvent* event)
{
    int effect = DROPEFFECT_NONE;
    if (window && window == m_pGridCtrl)
        effect = m_pGridCtrl->Input().OnDragEnter(event->mimeData()->hasText(), event->pos(),
                                                  event->keyboardModifiers());
    answer(event, effect);
    return effect;
}

int CGridDropTarget::OnDragOver(QWidget* window, QDragMoveEvent* event)
{
    int effect = DROPEFFECT_NONE;
    if (window && window == m_pGridCtrl)
        effect = m_pGridCtrl->Input().OnDragOver(event->mimeData()->hasText(), event->pos(),
                                                 event->keyboardModifiers());
    answer(event, effect);
    return effect;
}

void CGridDropTarget::OnDragLeave(QWidget* window, QDragLeaveEvent*)
{
    if (window && window == m_pGridCtrl)
        m_pGridCtrl->Input().OnDragLeave();
}

BOOL CGridDropTarget::OnDrop(QWidget* window, QDropEvent* event)
{
    if (!window || window != m_pGridCtrl) {
        event->ignore();
        return 0;
    }
    const QMimeData* data = event->mimeData();
    const QString text = data && data->hasText() ? data->text() : QString();
    // The text pointer is null when the data holds no text, so the grid can tell an empty text
    // from none. The event is accepted only when the grid reports the drop as taken.
    const BOOL dropped = m_pGridCtrl->Input().OnDrop(data && data->hasText() ? &text : nullptr, event->pos());
    if (dropped)
        event->acceptProposedAction();
    else
        event->ignore();
    return dropped;
}

int CGridDropTarget::OnDragScroll(QWidget* window, Qt::KeyboardModifiers modifiers) const
{
    if (!window || window != m_pGridCtrl)
        return DROPEFFECT_NONE;
    return (modifiers & Qt::ControlModifier) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}
