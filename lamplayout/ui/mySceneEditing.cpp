// The editing of the lamp canvas: drawing modes, the mouse and the keys, runs, the straight
// run, deleting and renumbering, and the floating group's paste, move, rotate and mirror.

#include "myScene.h"

#include "CanvasGeometry.h"
#include "CellRules.h"
#include "Lamp.h"
#include "LampGroup.h"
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

QPointF cellOf(const QPointF& pos)
{
    return QPointF(CellRules::cell(pos.x()), CellRules::cell(pos.y()));
}

QPointF groupTargetOf(const QPointF& q, const QPointF& pos)
{
    return QPointF(CellRules::groupTarget(q.x(), pos.x()), CellRules::groupTarget(q.y(), pos.y()));
}

const QLineF kParkedGuide(-1000, -1000, -1000, -1000);

} // namespace

QPointF myScene::lastLampCentre(int p) const
{
    return CanvasGeometry::lampCentre(lampLists.at(p).last()->pos());
}

void myScene::setDrawMode(int mode)
{
    if (mode == nDrawMode)
        return;
    nDrawMode = mode;
    if (mode == ManualDrawing) {
        if (isValidPort(nCurPort)) {
            const QList<Lamp*>& lamps = lampLists.at(nCurPort);
            if (lamps.isEmpty()) {
                guideLine->setLine(kParkedGuide);
            } else {
                const QPointF centre = lastLampCentre(nCurPort);
                guideLine->setLine(QLineF(centre, centre));
            }
        }
        guideLine->show();
        floatGroup->hide();
        setPortTextsMovable(false);
    } else if (mode >= PasteToPort && mode <= PasteToControl) {
        guideLine->hide();
        floatGroup->show();
        setPortTextsMovable(false);
    } else {
        guideLine->hide();
        floatGroup->hide();
        setPortTextsMovable(true);
    }
}

void myScene::sceneMouseMove(const QPointF& pos)
{
    const QPointF c = cellOf(pos);
    if (c == cellOf(lastPos))
        return;
    emit curPosChanged(static_cast<int>(c.x()) / 10 - canvasStartX / 10, static_cast<int>(c.y()) / 10 - canvasStartY / 10);
    lastPos = pos;
    cursorItem->setRect(c.x(), c.y(), 10, 10);
    const QPointF centre = CanvasGeometry::lampCentre(c);
    if (nDrawMode == ManualDrawing) {
        QLineF guide = guideLine->line();
        if (isValidPort(nCurPort) && lampLists.at(nCurPort).isEmpty())
            guide.setP1(centre);
        guide.setP2(centre);
        guideLine->setLine(guide);
        if (bShiftDown)
            previewStraightRun();
    } else if (nDrawMode >= PasteToPort && nDrawMode <= PasteToControl) {
        floatGroup->setPos(c);
    }
}

void myScene::sceneMousePress(const QPointF& pos)
{
    switch (nDrawMode) {
    case PasteToPort:
        nDrawMode = Idle;
        floatGroup->hide();
        placeGroup(pos);
        endPlacement();
        break;
    case MoveRotate:
    case MoveMirrorVertical:
    case MoveMirrorHorizontal:
        nDrawMode = Idle;
        floatGroup->hide();
        moveGroupSources(pos);
        endPlacement();
        break;
    case PasteToControl:
        nDrawMode = Idle;
        floatGroup->hide();
        pasteGroupToControl(pos);
        endPlacement();
        break;
    default:
        break;
    }
    lastPos = pos;
}

void myScene::placeGroup(const QPointF& pos)
{
    QVector<QPointF> cells;
    cells.reserve(floatGroup->points().size());
    for (const QPointF& q : floatGroup->points())
        cells.append(groupTargetOf(q, pos));
    addLampsChecked(nCurPort, cells);
}

void myScene::moveGroupSources(const QPointF& pos)
{
    const QVector<QPointF>& points = floatGroup->points();
    const QVector<LampGroup::Source>& sources = floatGroup->sources();
    if (sources.size() != points.size())
        return;
    for (int i = 0; i < sources.size(); ++i) {
        const int p = sources.at(i).first;
        const int j = sources.at(i).second;
        if (!isValidPort(p) || j < 0 || j >= lampLists.at(p).size())
            continue;
        const QPointF target = groupTargetOf(points.at(i), pos);
        Lamp* lamp = lampLists.at(p).at(j);
        lamp->setPos(target);
        lamp->show();
        const QPointF centre = CanvasGeometry::lampCentre(target);
        const QList<Link*>& links = linkLists.at(p);
        if (j < links.size()) {
            links.at(j)->show();
            links.at(j)->setLinkLine(QLineF(links.at(j)->line().p1(), centre));
        }
        if (j + 1 < links.size())
            links.at(j + 1)->setLinkLine(QLineF(centre, links.at(j + 1)->line().p2()));
    }
}

void myScene::pasteGroupToControl(const QPointF& pos)
{
    const QVector<QPointF>& points = floatGroup->points();
    const QVector<LampGroup::Source>& sources = floatGroup->sources();
    if (sources.size() != points.size() || sources.isEmpty())
        return;
    const int base = nCurPort;
    // Offsets count from the first port of the copied control, not from its first port that
    // had lamps: each lamp lands on its own port number in the target control.
    const int per = nPortsPerControl > 0 ? nPortsPerControl : 1;
    const int first = sources.first().first - sources.first().first % per;
    // Consecutive points of one target port go in one batch.
    QVector<QPointF> batch;
    int batchPort = -1;
    for (int i = 0; i < sources.size(); ++i) {
        const int target = sources.at(i).first + base - first;
        if (target >= portCount())
            continue;
        if (target != batchPort && !batch.isEmpty()) {
            addLampsChecked(batchPort, batch);
            batch.clear();
        }
        batchPort = target;
        batch.append(groupTargetOf(points.at(i), pos));
    }
    if (!batch.isEmpty())
        addLampsChecked(batchPort, batch);
}

void myScene::endPlacement()
{
    nDrawMode = Idle;
    setPortTextsMovable(true);
    guideLine->hide();
    emit menuFinish();
}

void myScene::sceneMouseRelease(const QPointF& pos)
{
    lastPos = pos;
    const QPointF cellPos = cellOf(pos);
    const QPointF centre = CanvasGeometry::lampCentre(cellPos);
    if (nDrawMode == ManualDrawing) {
        if (bShiftDown)
            commitPending();
        else
            addLampAtClick(cellPos);
        guideLine->setLine(QLineF(centre, guideLine->line().p2()));
        return;
    }
    guideLine->setLine(QLineF(centre, centre));
    bool anyLabel = false;
    for (int p = 0; p < portTexts.size(); ++p) {
        PortText* label = portTexts.at(p);
        if (!label->isSelected())
            continue;
        anyLabel = true;
        const QList<Link*>& links = linkLists.at(p);
        if (!links.isEmpty()) {
            Link* stub = links.first();
            stub->setLinkLine(QLineF(label->pos() + QPointF(5, 5), stub->line().p2()));
        }
    }
    if (anyLabel)
        snapSelectedLamps();
}

void myScene::addLampAtClick(const QPointF& cellPos)
{
    if (!isValidPort(nCurPort))
        return;
    const QPointF from = guideLine->line().p1();
    appendLamp(nCurPort, cellPos, isOccupied(cellPos) ? Lamp::Duplicate : Lamp::Normal, &from);
}

void myScene::snapSelectedLamps()
{
    for (int p = 0; p < lampLists.size(); ++p) {
        const QList<Lamp*>& lamps = lampLists.at(p);
        const QList<Link*>& links = linkLists.at(p);
        for (int l = 0; l < lamps.size(); ++l) {
            Lamp* lamp = lamps.at(l);
            if (!lamp->isSelected())
                continue;
            const QPointF old = lamp->pos();
            const QPointF snapped(CellRules::snapDrag(old.x()), CellRules::snapDrag(old.y()));
            lamp->setPos(snapped);
            const QPointF centre = CanvasGeometry::lampCentre(snapped);
            if (l < links.size())
                links.at(l)->setLinkLine(QLineF(links.at(l)->line().p1(), centre));
            if (l + 1 < links.size())
                links.at(l + 1)->setLinkLine(QLineF(centre, links.at(l + 1)->line().p2()));
            qCDebug(lcPelmarkScene) << "lamp" << p << l << "moved from" << old << "to" << snapped << "links"
                                    << (l < links.size() ? links.at(l)->line() : QLineF())
                                    << (l + 1 < links.size() ? links.at(l + 1)->line() : QLineF());
        }
    }
}

void myScene::addRun(int direction, int count)
{
    if (!isValidPort(nCurPort) || lampLists.at(nCurPort).isEmpty())
        return;
    const int p = nCurPort;
    const QVector<QPointF> cells = CellRules::runPositions(lampLists.at(p).last()->pos(), direction, count);
    for (const QPointF& cell : cells) {
        const QPointF from = CanvasGeometry::lampCentre(lampLists.at(p).last()->pos());
        appendLamp(p, cell, isOccupied(cell) ? Lamp::Duplicate : Lamp::Normal, &from);
    }
    if (!cells.isEmpty()) {
        const QPointF centre = CanvasGeometry::lampCentre(cells.last());
        guideLine->setLine(QLineF(centre, guideLine->line().p2()));
    }
}

void myScene::removeLastLamps(int n)
{
    if (!isValidPort(nCurPort))
        return;
    const int p = nCurPort;
    QList<Lamp*>& lamps = lampLists[p];
    QList<Link*>& links = linkLists[p];
    if (n < 0 || lamps.size() < n)
        return;
    for (int i = 0; i < n; ++i) {
        destroyItem(lamps.takeLast());
        if (!links.isEmpty())
            destroyItem(links.takeLast());
    }
    emit updateDots(p, lamps.size());
    if (!lamps.isEmpty()) {
        const QPointF centre = lastLampCentre(p);
        guideLine->setLine(QLineF(centre, guideLine->line().p2()));
    } else {
        emptyPortHidesLabel(p);
    }
}

void myScene::emptyPortHidesLabel(int p)
{
    for (Link* link : linkLists.at(p))
        destroyItem(link);
    linkLists[p].clear();
    portTexts.at(p)->hide();
}

void myScene::deleteSelectedLamps()
{
    bool any = false;
    for (const QList<Lamp*>& lamps : lampLists) {
        for (const Lamp* lamp : lamps)
            any = any || lamp->isSelected();
    }
    if (!any)
        return;
    const QMessageBox::StandardButton answer =
        m_prompter->question(nullptr, QStringLiteral("删除点"), QStringLiteral("删除后不可撤销，确定要删除选择的点?"),
                             QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    bringIndexUpToDate();
    for (int p = 0; p < lampLists.size(); ++p) {
        QList<Lamp*> kept;
        kept.reserve(lampLists.at(p).size());
        for (Lamp* lamp : lampLists.at(p)) {
            if (lamp->isSelected())
                destroyItem(lamp);
            else
                kept.append(lamp);
        }
        if (kept.size() == lampLists.at(p).size())
            continue;
        lampLists[p] = kept;
        for (int i = 0; i < kept.size(); ++i)
            kept.at(i)->setNumber(i + 1);
        emit updateDots(p, kept.size());
    }
    for (int p = 0; p < lampLists.size(); ++p) {
        if (linkLists.at(p).size() != lampLists.at(p).size())
            rebuildLinks(p);
    }
}

void myScene::rebuildLinks(int p)
{
    const QList<Lamp*>& lamps = lampLists.at(p);
    QList<Link*>& links = linkLists[p];
    if (lamps.isEmpty()) {
        emptyPortHidesLabel(p);
        return;
    }
    QVector<QPointF> positions;
    positions.reserve(lamps.size());
    for (const Lamp* lamp : lamps)
        positions.append(lamp->pos());
    const QPointF first(static_cast<int>(positions.first().x()), static_cast<int>(positions.first().y()));
    portTexts.at(p)->setPos(CanvasGeometry::labelPosFor(first));
    portTexts.at(p)->show();
    // The port's links are laid again along its lamps; surplus ones go from the end.
    const QVector<QLineF> lines = CellRules::chainLinks(positions);
    while (links.size() > lines.size())
        destroyItem(links.takeLast());
    for (int i = 0; i < lines.size(); ++i) {
        if (i < links.size())
            links.at(i)->setLinkLine(lines.at(i));
        else
            links.append(addPortLink(p, lines.at(i)));
    }
}

void myScene::clearPorts(int first, int last)
{
    bringIndexUpToDate();
    for (int p = std::max(0, first); p <= last && p < portCount(); ++p) {
        for (Lamp* lamp : lampLists.at(p))
            destroyItem(lamp);
        lampLists[p].clear();
        emptyPortHidesLabel(p);
        emit updateDots(p, 0);
    }
}

void myScene::clearPending()
{
    for (Lamp* lamp : pendingLamps)
        destroyItem(lamp);
    for (Link* link : pendingLinks)
        destroyItem(link);
    pendingLamps.clear();
    pendingLinks.clear();
}

void myScene::previewStraightRun()
{
    clearPending();
    if (nDrawMode != ManualDrawing) {
        qCDebug(lcPelmarkScene) << "cur mode is not manual,return";
        return;
    }
    if (!isValidPort(nCurPort)) {
        qCDebug(lcPelmarkScene) << "cur port out range,return";
        return;
    }
    const QList<Lamp*>& lamps = lampLists.at(nCurPort);
    if (lamps.isEmpty()) {
        qCDebug(lcPelmarkScene) << "cur port no first point,return";
        return;
    }
    const int p = nCurPort;
    const QVector<QPointF> cells = CellRules::straightRunCells(lamps.last()->pos(), lastPos);
    for (const QPointF& cell : cells) {
        auto* lamp = new Lamp(portColor(p), lamps.size() + pendingLamps.size() + 1,
                              isOccupied(cell) ? Lamp::Duplicate : Lamp::Normal, true);
        lamp->setPos(cell);
        addItem(lamp);
        pendingLamps.append(lamp);
    }
    QPointF from = lastLampCentre(p);
    for (const Lamp* lamp : pendingLamps) {
        const QPointF centre = CanvasGeometry::lampCentre(lamp->pos());
        pendingLinks.append(addLink(QLineF(from, centre)));
        from = centre;
    }
}

void myScene::commitPending()
{
    if (!isValidPort(nCurPort)) {
        clearPending();
        return;
    }
    const int p = nCurPort;
    for (Lamp* lamp : pendingLamps)
        lampLayers.at(p)->adopt(lamp);
    for (Link* link : pendingLinks)
        linkLayers.at(p)->adopt(link);
    lampLists[p].append(pendingLamps);
    linkLists[p].append(pendingLinks);
    pendingLamps.clear();
    pendingLinks.clear();
    emit updateDots(p, lampLists.at(p).size());
}

void myScene::finishDrawing()
{
    if (nDrawMode == ManualDrawing && bShiftDown) {
        commitPending();
        bShiftDown = false;
    }
    guideLine->hide();
    emit menuFinish();
}

bool myScene::collectSelected(bool withSources, bool hide)
{
    QVector<QPointF> points;
    QVector<LampGroup::Source> sources;
    for (int p = 0; p < lampLists.size(); ++p) {
        const QList<Lamp*>& lamps = lampLists.at(p);
        for (int j = 0; j < lamps.size(); ++j) {
            Lamp* lamp = lamps.at(j);
            if (!lamp->isSelected())
                continue;
            points.append(QPointF(static_cast<int>(lamp->x()), static_cast<int>(lamp->y())));
            sources.append({p, j});
            if (hide) {
                lamp->hide();
                if (j < linkLists.at(p).size())
                    linkLists.at(p).at(j)->hide();
            }
        }
    }
    if (points.isEmpty())
        return true;
    if (withSources)
        floatGroup->setGroupPointsWithSources(points, sources);
    else
        floatGroup->setGroupPointsNormalised(points);
    floatGroup->hide();
    return false;
}

bool myScene::collectSelection()
{
    return collectSelected(false, false);
}

bool myScene::collectSelectionWithSources()
{
    return collectSelected(true, false);
}

bool myScene::collectSelectionForMove()
{
    return collectSelected(true, true);
}

void myScene::restoreMovedLamps()
{
    for (const LampGroup::Source& source : floatGroup->sources()) {
        const int p = source.first;
        const int j = source.second;
        if (!isValidPort(p) || j < 0 || j >= lampLists.at(p).size())
            continue;
        lampLists.at(p).at(j)->show();
        if (j < linkLists.at(p).size())
            linkLists.at(p).at(j)->show();
    }
    nDrawMode = Idle;
    floatGroup->hide();
}

void myScene::selectPortExclusive(int p)
{
    nCurPort = p;
    for (int q = 0; q < lampLists.size(); ++q) {
        for (Lamp* lamp : lampLists.at(q))
            lamp->setSelected(q == p);
        for (Link* link : linkLists.at(q))
            link->setSelected(q == p);
    }
}

void myScene::selectPortItems(int p)
{
    nCurPort = p;
    if (!isValidPort(p))
        return;
    for (Lamp* lamp : lampLists.at(p))
        lamp->setSelected(true);
    for (Link* link : linkLists.at(p))
        link->setSelected(true);
}

void myScene::markCurrentPort(int p)
{
    nCurPort = p;
    for (int q = 0; q < lampLists.size(); ++q) {
        const bool current = q == p;
        for (Lamp* lamp : lampLists.at(q)) {
            if (lamp->status() != Lamp::Duplicate)
                lamp->setStatus(current ? Lamp::CurrentPort : Lamp::Normal);
        }
        for (Link* link : linkLists.at(q))
            link->setSelected(current);
    }
}

void myScene::buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags)
{
    floatGroup->setGroupPoints(CellRules::gridPattern(xCount, yCount, xStep, yStep, flags));
    floatGroup->hide();
}

void myScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    const bool manual = nDrawMode == ManualDrawing;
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

    if (key == Qt::Key_Delete && nDrawMode == Idle)
        deleteSelectedLamps();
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
    if (manual && ctrl && key == Qt::Key_Z)
        removeLastLamps(1);
    if (nDrawMode == Idle && ctrl && key == Qt::Key_C)
        emit copyTigger();
    if (manual && key == Qt::Key_Backspace)
        removeLastLamps(1);
    if (manual && key == Qt::Key_Shift) {
        bShiftDown = true;
        guideLine->hide();
        qCDebug(lcPelmarkScene) << "shift down";
        previewStraightRun();
    }
    if (key == Qt::Key_Escape) {
        if (manual) {
            if (bShiftDown) {
                commitPending();
                bShiftDown = false;
            }
            guideLine->hide();
            emit menuFinish();
        } else if (nDrawMode == PasteToPort) {
            finishDrawing();
        } else if (nDrawMode >= MoveRotate && nDrawMode <= MoveMirrorHorizontal) {
            restoreMovedLamps();
            finishDrawing();
        }
    }
    if (key == Qt::Key_Space) {
        if (nDrawMode == MoveRotate)
            floatGroup->rotateGroup(90);
        else if (nDrawMode == MoveMirrorVertical)
            floatGroup->mirrorGroup(true);
        else if (nDrawMode == MoveMirrorHorizontal)
            floatGroup->mirrorGroup(false);
    }
    event->accept();
}

void myScene::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && nDrawMode == ManualDrawing && !event->isAutoRepeat()) {
        guideLine->show();
        bShiftDown = false;
        clearPending();
        qCDebug(lcPelmarkScene) << "shift up";
    }
    event->accept();
}

void myScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    QAction* finish = menu.addAction(QStringLiteral("完成"));
    finish->setShortcut(QKeySequence());
    connect(finish, &QAction::triggered, this, &myScene::finishDrawing);
    menu.exec(event->screenPos());
    event->accept();
}
