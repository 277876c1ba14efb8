#include "myScene.h"

#include "CanvasGeometry.h"
#include "CellRules.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "Link.h"
#include "PelmarkPrompter.h"
#include "PortLayer.h"
#include "PortText.h"
#include "UICanvasImageItem.h"

#include <QGraphicsEllipseItem>
#include <QPainter>

#include <unordered_set>

myScene::myScene(QObject* parent) : QGraphicsScene(parent), m_ownPrompter(std::make_unique<DialogPrompter>())
{
    m_prompter = m_ownPrompter.get();
    gridTile = QPixmap(10, 10);
    gridTile.fill(Qt::black);
    {
        QPainter tilePainter(&gridTile);
        tilePainter.setPen(Qt::blue);
        tilePainter.drawPoint(5, 5);
    }

    cursorItem = new QGraphicsEllipseItem(0, 0, 10, 10);
    cursorItem->setPen(QPen(QColor(255, 0, 0), 0));
    addItem(cursorItem);

    guideLine = new Link(-1000, -1000, -1000, -1000);
    guideLine->setPen(QPen(Qt::red, 0));
    guideLine->hide();
    addItem(guideLine);

    portColors = CanvasGeometry::portColorTable();

    floatGroup = new LampGroup({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
    floatGroup->hide();
    addItem(floatGroup);
}

// QGraphicsScene deletes the items still in it, which is every item this scene made.
myScene::~myScene() = default;

// Deleting an item takes it out of the scene, its port's layer and Qt's index.
void myScene::destroyItem(QGraphicsItem* item)
{
    delete item;
}

void myScene::bringIndexUpToDate()
{
    // Qt indexes new and moved items on the next query; taking many items out of the index
    // before that costs a search of every unindexed item each.
    items(QPointF(0, 0));
}

void myScene::clearAllPorts()
{
    clearPending();
    bringIndexUpToDate();
    // A layer takes its lamps or links with it.
    for (PortLayer* layer : lampLayers)
        destroyItem(layer);
    for (PortLayer* layer : linkLayers)
        destroyItem(layer);
    for (PortText* label : portTexts)
        destroyItem(label);
    lampLayers.clear();
    linkLayers.clear();
    lampLists.clear();
    linkLists.clear();
    portTexts.clear();
}

void myScene::appendEmptyPort(int labelPortsPerControl)
{
    const int p = lampLists.size();
    auto* label = new PortText(portColor(p), CanvasGeometry::portLabelText(p, labelPortsPerControl));
    label->setPos(CanvasGeometry::kHiddenLabelPos);
    label->hide();
    label->setFlag(QGraphicsItem::ItemIsMovable, nDrawMode == Idle);
    addItem(label);
    portTexts.append(label);
    auto* lamps = new PortLayer(PortLayer::Lamps);
    auto* links = new PortLayer(PortLayer::Links);
    addItem(lamps);
    addItem(links);
    lampLayers.append(lamps);
    linkLayers.append(links);
    lampLists.append(QList<Lamp*>());
    linkLists.append(QList<Link*>());
}

void myScene::newLayout(int nControls, int nPorts)
{
    nPortsPerControl = nPorts;
    clearAllPorts();
    for (int i = 0; i < nControls * nPorts; ++i)
        appendEmptyPort(nPorts);
}

void myScene::addControls(int nControls, int nPorts)
{
    for (int i = 0; i < nControls * nPorts; ++i)
        appendEmptyPort(nPorts);
}

Link* myScene::addLink(const QLineF& line)
{
    auto* link = new Link(line.x1(), line.y1(), line.x2(), line.y2());
    link->setZValue(2);
    link->setPen(QPen(Qt::red, 0));
    addItem(link);
    return link;
}

Link* myScene::addPortLink(int p, const QLineF& line)
{
    auto* link = new Link(line.x1(), line.y1(), line.x2(), line.y2());
    link->setZValue(2);
    link->setPen(QPen(Qt::red, 0));
    linkLayers.at(p)->adopt(link);
    return link;
}

void myScene::addLamp(int p, const QPointF& pos)
{
    nCurPort = p;
    if (!isValidPort(p))
        return;
    const QPointF cell(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
    appendLamp(p, cell, isOccupied(cell) ? Lamp::Duplicate : Lamp::Normal);
}

void myScene::addLampWithStatus(int p, const QPointF& pos, int status)
{
    nCurPort = p;
    if (!isValidPort(p))
        return;
    appendLamp(p, QPointF(static_cast<int>(pos.x()), static_cast<int>(pos.y())), status);
}

Lamp* myScene::appendLamp(int p, const QPointF& cell, int status, const QPointF* linkFrom)
{
    QList<Lamp*>& lamps = lampLists[p];
    QList<Link*>& links = linkLists[p];

    auto* lamp = new Lamp(portColor(p), lamps.size() + 1, status, true);
    lamp->setPos(cell);
    lampLayers.at(p)->adopt(lamp);
    lamps.append(lamp);

    if (lamps.size() == 1) {
        PortText* label = portTexts.at(p);
        label->setPos(CanvasGeometry::labelPosFor(cell));
        label->show();
        links.append(addPortLink(p, CanvasGeometry::firstLinkFor(cell)));
    } else {
        QPointF from;
        if (linkFrom)
            from = *linkFrom;
        else
            from = links.isEmpty() ? CanvasGeometry::lampCentre(lamps.at(lamps.size() - 2)->pos()) : links.last()->line().p2();
        links.append(addPortLink(p, QLineF(from, CanvasGeometry::lampCentre(cell))));
    }
    emit updateDots(p, lamps.size());
    return lamp;
}

namespace {

qint64 cellKey(const QPointF& cell)
{
    // Shifted as unsigned: a negative column shifted left is undefined.
    return static_cast<qint64>((static_cast<quint64>(static_cast<quint32>(static_cast<int>(cell.x()))) << 32) |
                               static_cast<quint32>(static_cast<int>(cell.y())));
}

} // namespace

// Placed lamps stand on whole positions, so many lamps are checked against one set of
// their cells instead of against every lamp each.
void myScene::addLampsChecked(int p, const QVector<QPointF>& cells)
{
    nCurPort = p;
    if (!isValidPort(p))
        return;
    std::unordered_set<qint64> occupied;
    for (const QList<Lamp*>& lamps : lampLists) {
        for (const Lamp* lamp : lamps)
            occupied.insert(cellKey(lamp->pos()));
    }
    for (const QPointF& pos : cells) {
        const QPointF cell(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
        const bool taken = !occupied.insert(cellKey(cell)).second;
        appendLamp(p, cell, taken ? Lamp::Duplicate : Lamp::Normal);
    }
}

bool myScene::isOccupied(const QPointF& pos) const
{
    for (const QList<Lamp*>& lamps : lampLists) {
        for (const Lamp* lamp : lamps) {
            const QPointF at = lamp->pos();
            if (qFuzzyCompare(at.x(), pos.x()) && qFuzzyCompare(at.y(), pos.y()))
                return true;
        }
    }
    return false;
}

bool myScene::hasLamps() const
{
    for (const QList<Lamp*>& lamps : lampLists) {
        if (!lamps.isEmpty())
            return true;
    }
    return false;
}

QColor myScene::portColor(int p) const
{
    return CanvasGeometry::portColorFor(p, nPortsPerControl);
}

void myScene::setAllStatus(bool s)
{
    for (QList<Lamp*>& lamps : lampLists) {
        for (Lamp* lamp : lamps) {
            if (lamp->status() != Lamp::Duplicate)
                lamp->setStatus(s ? Lamp::CurrentPort : Lamp::Normal);
        }
    }
}

void myScene::setShowNumbers(bool b)
{
    for (QList<Lamp*>& lamps : lampLists) {
        for (Lamp* lamp : lamps)
            lamp->setShowNumber(b);
    }
}

void myScene::setCanvas(int startX, int startY, int hDots, int vDots)
{
    canvasStartX = startX;
    canvasStartY = startY;
    canvasHDots = hDots;
    canvasVDots = vDots;
    update();
}

void myScene::setPortTextsMovable(bool b)
{
    for (PortText* label : portTexts)
        label->setFlag(QGraphicsItem::ItemIsMovable, b);
}

void myScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    const QRectF canvas(canvasStartX, canvasStartY, 10.0 * canvasHDots, 10.0 * canvasVDots);
    painter->fillRect(canvas, QBrush(Qt::black));
    if (zoomScale >= 1.2)
        painter->drawTiledPixmap(canvas, gridTile, QPointF(0, 0));
    QGraphicsScene::drawBackground(painter, rect);
}

UICanvasImageItem* myScene::addBackgroundPicture(const QString& path)
{
    auto* picture = new UICanvasImageItem();
    picture->setImage(path);
    addItem(picture);
    bkPictures.append(picture);
    // Queued: the handler deletes pictures, and the press that asked for it is still being
    // delivered to this one.
    connect(
        picture, &UICanvasItemBase::delBkPicTigger, this,
        [this] {
            if (m_pictureDeleteHandler)
                m_pictureDeleteHandler();
        },
        Qt::QueuedConnection);
    return picture;
}

void myScene::setBackgroundPicturesEditable(bool b)
{
    for (UICanvasImageItem* picture : bkPictures) {
        picture->setFlag(QGraphicsItem::ItemIsSelectable, b);
        picture->setFlag(QGraphicsItem::ItemSendsGeometryChanges, b);
        picture->setResizable(b);
        picture->setKeepRatio(b);
    }
}

void myScene::deleteSelectedBackgroundPictures()
{
    QList<UICanvasImageItem*> kept;
    for (UICanvasImageItem* picture : bkPictures) {
        if (picture->isSelected())
            destroyItem(picture);
        else
            kept.append(picture);
    }
    bkPictures = kept;
}
