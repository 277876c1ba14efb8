// The editing of the lamp canvas: drawing modes, the mouse and the keys, runs, the straight
// run, deleting and renumbering, and the floating group's paste, move, rotate and mirror.

#include "myScene.h"

#include "CanvasGeometry.h"
#include "CellRules.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "Link.h"
#include "PelmarkLog.h"
#include "PelmarkPrompter.h"
#include "PortLayer.h"
#include "PortText.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The cell corner of a scene point, each axis passed through CellRules::cell; mouse handling
// compares and draws cells, not raw points.
QPointF cellOf(const QPointF& pos)
{
    return QPointF(CellRules::cell(pos.x()), CellRules::cell(pos.y()));
}

// The same parked spot the scene gives the guide at construction: a zero-length line at (-1000,
// -1000).
const QLineF kParkedGuide(-1000, -1000, -1000, -1000);

} // namespace

void myScene::applyDrawMode(int mode)
{
    // Manual drawing shows the guide; paste and move modes show the floating group; every other
    // mode hides both and lets labels be dragged again.
    if (mode == LayoutModel::ManualDrawing) {
        const int p = m_model->currentPort();
        if (m_model->isValidPort(p)) {
            // An empty port has no lamp to start from, so the guide stays parked until the mouse
            // moves.
            if (m_model->port(p).lamps.isEmpty()) {
                m_guide->setLine(kParkedGuide);
            } else {
                const QPointF centre = m_model->lastLampCentre(p);
                // Zero length at the last lamp's centre; mouse moves stretch its far end.
                m_guide->setLine(QLineF(centre, centre));
            }
        }
        m_guide->show();
        m_group->hide();
        setPortTextsMovable(false);
    } else if (mode >= LayoutModel::PasteToPort && mode <= LayoutModel::PasteToControl) {
        m_guide->hide();
        m_group->show();
        setPortTextsMovable(false);
    } else {
        m_guide->hide();
        m_group->hide();
        setPortTextsMovable(true);
    }
}

void myScene::sceneMouseMove(const QPointF& pos)
{
    const QPointF c = cellOf(pos);
    // Nothing happens while the mouse stays in the cell it was last in, so the signal and the
    // cursor update once per cell.
    if (c == cellOf(m_lastPos))
        return;
    const CanvasArea& canvas = m_model->canvas();
    // Cell position counted from the canvas corner: x 130 with startX 50 gives 130 / 10 - 50 / 10
    // = 8.
    emit curPosChanged(static_cast<int>(c.x()) / 10 - canvas.startX / 10,
                       static_cast<int>(c.y()) / 10 - canvas.startY / 10);
    // The raw point is kept rather than the cell; the straight-run preview reads it.
    m_lastPos = pos;
    m_cursor->setRect(c.x(), c.y(), 10, 10);
    const QPointF centre = CanvasGeometry::lampCentre(c);
    const int mode = m_model->drawMode();
    if (mode == LayoutModel::ManualDrawing) {
        QLineF guide = m_guide->line();
        const int p = m_model->currentPort();
        // With no lamp in the current port, both ends follow the cursor, so the first click starts
        // from there.
        if (m_model->isValidPort(p) && m_model->port(p).lamps.isEmpty())
            guide.setP1(centre);
        guide.setP2(centre);
        m_guide->setLine(guide);
        // While Shift is held, the model previews a straight run toward the mouse position.
        if (m_shiftDown)
            m_model->previewStraightRun(m_lastPos);
    } else if (mode >= LayoutModel::PasteToPort && mode <= LayoutModel::PasteToControl) {
        // The floating group's corner follows the cursor cell.
        m_group->setPos(c);
    }
}

void myScene::sceneMousePress(const QPointF& pos)
{
    // In the paste and move modes one press places the group and ends the mode, with Idle set
    // before the placing; other modes only record the position.
    switch (m_model->drawMode()) {
    case LayoutModel::PasteToPort:
        m_model->setDrawMode(LayoutModel::Idle);
        m_model->placeGroup(pos);
        endPlacement();
        break;
    case LayoutModel::MoveRotate:
    case LayoutModel::MoveMirrorVertical:
    case LayoutModel::MoveMirrorHorizontal:
        m_model->setDrawMode(LayoutModel::Idle);
        moveGroupWithLabels(pos);
        endPlacement();
        break;
    case LayoutModel::PasteToControl:
        m_model->setDrawMode(LayoutModel::Idle);
        m_model->pasteGroupToControl(pos);
        endPlacement();
        break;
    default:
        break;
    }
    m_lastPos = pos;
}

void myScene::moveGroupWithLabels(const QPointF& pos)
{
    // First lamp position of every port before the move; an empty port holds a default point so
    // the indices line up.
    QVector<QPointF> firstLamps;
    firstLamps.reserve(m_model->portCount());
    for (int p = 0; p < m_model->portCount(); ++p)
        firstLamps.append(m_model->port(p).lamps.isEmpty() ? QPointF() : m_model->port(p).lamps.first().pos);
    m_model->moveGroupSources(pos);
    // Labels do not travel with the group: a port whose first lamp moved gets its label
    // beside that lamp again, where opening the project would put it, with its short stub.
    for (int p = 0; p < m_model->portCount(); ++p) {
        const QVector<LayoutLamp>& lamps = m_model->port(p).lamps;
        // A port that was empty but now starts with a lamp away from (0, 0) also counts as moved.
        if (!lamps.isEmpty() && lamps.first().pos != firstLamps.at(p))
            m_model->moveLabel(p, CanvasGeometry::labelPosFor(lamps.first().pos));
    }
}

void myScene::endPlacement()
{
    // Labels become draggable again, the guide goes away and menuFinish is sent.
    setPortTextsMovable(true);
    m_guide->hide();
    emit menuFinish();
}

void myScene::sceneMouseRelease(const QPointF& pos)
{
    m_lastPos = pos;
    const QPointF cellPos = cellOf(pos);
    const QPointF centre = CanvasGeometry::lampCentre(cellPos);
    if (m_model->drawMode() == LayoutModel::ManualDrawing) {
        // With Shift held, the release keeps the previewed straight run; otherwise it adds one
        // lamp linked from the guide's start.
        if (m_shiftDown)
            m_model->commitPending();
        else
            addLampAtClick(cellPos);
        // The guide now starts at the released cell's centre and keeps its far end.
        m_guide->setLine(QLineF(centre, m_guide->line().p2()));
        return;
    }
    // Outside manual drawing, the guide collapses to the released cell's centre.
    m_guide->setLine(QLineF(centre, centre));
    bool anyLabel = false;
    // Labels still selected after a drag are written back into the model at their item positions.
    for (int p = 0; p < m_ports.size(); ++p) {
        PortText* label = m_ports.at(p).label;
        if (!label->isSelected())
            continue;
        anyLabel = true;
        m_model->moveLabel(p, label->pos());
    }
    // A release that wrote any label back also snaps every selected lamp onto its cell.
    if (anyLabel)
        snapSelectedLamps();
}

void myScene::addLampAtClick(const QPointF& cellPos)
{
    // The new lamp links from the guide's start: the last lamp's centre, or, for an empty port,
    // the cell the mouse last moved over.
    m_model->addLampLinkedFrom(cellPos, m_guide->line().p1());
}

void myScene::snapSelectedLamps()
{
    QVector<LayoutModel::LampMove> moves;
    for (int p = 0; p < m_ports.size(); ++p) {
        // Positions come from the items, which a drag may have moved ahead of the model.
        const QVector<Lamp*>& lamps = m_ports.at(p).lampItems;
        for (int l = 0; l < lamps.size(); ++l) {
            const Lamp* lamp = lamps.at(l);
            if (!lamp->isSelected())
                continue;
            const QPointF old = lamp->pos();
            moves.append({p, l, QPointF(CellRules::snapDrag(old.x()), CellRules::snapDrag(old.y()))});
        }
    }
    // All moves go to the model in one call, even when the list is empty.
    m_model->moveLamps(moves);
}

void myScene::addRun(int direction, int count)
{
    const int p = m_model->currentPort();
    if (!m_model->isValidPort(p))
        return;
    // The guide's start moves to the new last lamp only when the model actually added lamps.
    const int before = m_model->port(p).lamps.size();
    m_model->addRun(direction, count);
    if (m_model->port(p).lamps.size() > before) {
        const QPointF centre = m_model->lastLampCentre(p);
        m_guide->setLine(QLineF(centre, m_guide->line().p2()));
    }
}

void myScene::removeLastLamps(int n)
{
    const int p = m_model->currentPort();
    // A negative count, or more lamps than the port has, is ignored: with 3 lamps, n = 4 does
    // nothing.
    if (!m_model->isValidPort(p) || n < 0 || m_model->port(p).lamps.size() < n)
        return;
    m_model->removeLastLamps(n);
    // After the last lamp is removed, the guide stays where it was.
    if (!m_model->port(p).lamps.isEmpty()) {
        const QPointF centre = m_model->lastLampCentre(p);
        m_guide->setLine(QLineF(centre, m_guide->line().p2()));
    }
}

void myScene::deleteSelectedLamps()
{
    // With nothing selected, no question is asked.
    if (!m_model->anySelected())
        return;
    const QMessageBox::StandardButton answer = m_prompter->question(
        nullptr, QStringLiteral("删除点"), QStringLiteral("删除后不可撤销，确定要删除选择的点?"),
        QMessageBox::Yes | QMessageBox::No);
    // Only Yes deletes; No, or closing the dialog, leaves the lamps in place.
    if (answer != QMessageBox::Yes)
        return;
    m_model->deleteSelected();
}

void myScene::finishDrawing()
{
    // Ending with Shift still held keeps the previewed straight run instead of dropping it.
    if (m_model->drawMode() == LayoutModel::ManualDrawing && m_shiftDown) {
        m_model->commitPending();
        m_shiftDown = false;
    }
    m_guide->hide();
    emit menuFinish();
}

bool myScene::collectSelection()
{
    // The three collectors differ only in the two flags passed to collectSelected: (false, false),
    // (true, false) and (true, true).
    const bool none = m_model->collectSelected(false, false);
    // When lamps were collected, the floating group stays hidden until a paste or move mode shows
    // it.
    if (!none)
        m_group->hide();
    return none;
}

bool myScene::collectSelectionWithSources()
{
    const bool none = m_model->collectSelected(true, false);
    if (!none)
        m_group->hide();
    return none;
}

bool myScene::collectSelectionForMove()
{
    const bool none = m_model->collectSelected(true, true);
    if (!none)
        m_group->hide();
    return none;
}

void myScene::buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags)
{
    m_model->buildGridPattern(xCount, yCount, xStep, yStep, flags);
    m_group->hide();
}

void myScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Ctrl counts only when it is the sole modifier, so Ctrl+Shift+C does not copy.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    const int mode = m_model->drawMode();
    const bool manual = mode == LayoutModel::ManualDrawing;
    const auto arrowDirection = [key]() {
        switch (key) {
        case Qt::Key_Left:
            return 0;
        case Qt::Key_Right:
            return 1;
        case Qt::Key_Up:
            return 2;
        case Qt::Key_Down:
            return 3;
        default:
            return -1;
        }
    };
    const int arrow = arrowDirection();

    // Delete works only in Idle mode, and only after the confirmation question.
    if (key == Qt::Key_Delete && mode == LayoutModel::Idle)
        deleteSelectedLamps();
    // In manual drawing the arrows are directions 0 to 3 and keys 1, 3, 7 and 9 are directions 4
    // to 7 for addRun.
    if (manual && arrow >= 0)
        addRun(arrow, 1);
    if (manual) {
        switch (key) {
        case Qt::Key_1:
            addRun(4, 1);
            break;
        case Qt::Key_3:
            addRun(5, 1);
            break;
        case Qt::Key_7:
            addRun(6, 1);
            break;
        case Qt::Key_9:
            addRun(7, 1);
            break;
        default:
            break;
        }
    }
    if (manual && ctrl && arrow >= 0)
        addRun(arrow, 5);
    // Ctrl+Z and Backspace both take back the last lamp of the current port.
    if (manual && ctrl && key == Qt::Key_Z)
        removeLastLamps(1);
    if (mode == LayoutModel::Idle && ctrl && key == Qt::Key_C)
        emit copyTigger();
    if (manual && key == Qt::Key_Backspace)
        removeLastLamps(1);
    // Shift hides the guide and previews a straight run toward the last mouse position;
    // auto-repeated presses preview it again.
    if (manual && key == Qt::Key_Shift) {
        m_shiftDown = true;
        m_guide->hide();
        qCDebug(lcPelmarkScene) << "shift down";
        m_model->previewStraightRun(m_lastPos);
    }
    if (key == Qt::Key_Escape) {
        // Manual drawing keeps any previewed run, hides the guide and sends menuFinish.
        if (manual) {
            if (m_shiftDown) {
                m_model->commitPending();
                m_shiftDown = false;
            }
            m_guide->hide();
            emit menuFinish();
        } else if (mode == LayoutModel::PasteToPort) {
            finishDrawing();
        } else if (mode >= LayoutModel::MoveRotate && mode <= LayoutModel::MoveMirrorHorizontal) {
            m_model->restoreMovedLamps();
            finishDrawing();
        }
    }
    // Space turns the group by 90 or mirrors it: vertically (true) for MoveMirrorVertical,
    // horizontally for MoveMirrorHorizontal.
    if (key == Qt::Key_Space) {
        if (mode == LayoutModel::MoveRotate)
            m_model->rotateGroup(90);
        else if (mode == LayoutModel::MoveMirrorVertical)
            m_model->mirrorGroup(true);
        else if (mode == LayoutModel::MoveMirrorHorizontal)
            m_model->mirrorGroup(false);
    }
    // Every key is accepted, whether handled or not.
    event->accept();
}

void myScene::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped so a held Shift keeps its preview; a real release drops the
    // preview without committing it.
    if (event->key() == Qt::Key_Shift && m_model->drawMode() == LayoutModel::ManualDrawing &&
        !event->isAutoRepeat()) {
        m_guide->show();
        m_shiftDown = false;
        m_model->clearPending();
        qCDebug(lcPelmarkScene) << "shift up";
    }
    event->accept();
}

void myScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A one-action menu whose action calls finishDrawing; exec blocks until the menu closes, and
    // the menu is destroyed when this call ends.
    QMenu menu;
    QAction* finish = menu.addAction(QStringLiteral("完成"));
    // An empty shortcut, so the action shows none.
    finish->setShortcut(QKeySequence());
    connect(finish, &QAction::triggered, this, &myScene::finishDrawing);
    menu.exec(event->screenPos());
    event->accept();
}
