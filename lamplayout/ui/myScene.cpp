/*
 * Keeps a set of graphics items in step with a LayoutModel. The constructor makes the grid tile
 * and the cursor, guide and floating-group helpers, then connects each model signal to a sync
 * step. rebuildPorts discards every port's items and remakes them through addPortItems, which
 * gives each port a label and two PortLayers and then calls syncPort. syncPort reconciles a port's
 * lamps and links from an index onward, trimming surplus items from the end and appending missing
 * ones; the pending preview items are instead rebuilt whole on every change. Selection travels
 * both ways: syncing pushes the model's selection onto the items, and the items hand theirs back
 * to the model.
 */
#include "myScene.h"

#include "CanvasGeometry.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "Link.h"
#include "PelmarkPrompter.h"
#include "PortLayer.h"
#include "PortText.h"
#include "UICanvasImageItem.h"

#include <QGraphicsEllipseItem>
#include <QPainter>

#include <algorithm>
#include <memory>

myScene::myScene(QObject* parent)
    : QGraphicsScene(parent), m_model(new LayoutModel(this)),
      m_ownPrompter(std::make_unique<DialogPrompter>())
{
    // The owned dialog prompter is the default; setPrompter swaps only this pointer, so
    // m_ownPrompter lives on either way.
    m_prompter = m_ownPrompter.get();
    // A 10 by 10 black tile with one blue point at (5, 5): tiled over the canvas, it puts one dot
    // in each 10-unit square.
    m_gridTile = QPixmap(10, 10);
    m_gridTile.fill(Qt::black);
    {
        // The painter lives in its own block, so it has finished with the tile before anything
        // else uses it.
        QPainter tilePainter(&m_gridTile);
        tilePainter.setPen(Qt::blue);
        tilePainter.drawPoint(5, 5);
    }

    // Width-0 pens are cosmetic, one pixel wide at any zoom; sceneMouseMove moves this 10 by 10
    // cursor onto the cell under the mouse.
    m_cursor = new QGraphicsEllipseItem(0, 0, 10, 10);
    m_cursor->setPen(QPen(QColor(255, 0, 0), 0));
    addItem(m_cursor);

    // Starts as a hidden zero-length line parked at (-1000, -1000); applyDrawMode shows it in
    // manual drawing.
    m_guide = new Link(-1000, -1000, -1000, -1000);
    m_guide->setPen(QPen(Qt::red, 0));
    m_guide->hide();
    addItem(m_guide);

    // Built from the model's current group points and kept hidden until a paste or move mode shows
    // it.
    m_group = new LampGroup(m_model->groupPoints());
    m_group->hide();
    addItem(m_group);

    connect(m_model, &LayoutModel::layoutReset, this, &myScene::rebuildPorts);
    connect(m_model, &LayoutModel::portsAdded, this, &myScene::addPortItems);
    // portChanged's two arguments arrive as syncPort's port and starting index.
    connect(m_model, &LayoutModel::portChanged, this, &myScene::syncPort);
    connect(m_model, &LayoutModel::pendingChanged, this, &myScene::syncPending);
    connect(m_model, &LayoutModel::groupChanged, this,
            [this] { m_group->setGroupPoints(m_model->groupPoints()); });
    connect(m_model, &LayoutModel::canvasChanged, this, [this] { update(); });
    connect(m_model, &LayoutModel::drawModeChanged, this, &myScene::applyDrawMode);
    // Signal to signal: a change in the model's lamp count goes straight out as updateDots.
    connect(m_model, &LayoutModel::lampCountChanged, this, &myScene::updateDots);
}

// QGraphicsScene deletes the items still in it, which is every item this scene made; the
// model, a child, goes after them.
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

void myScene::rebuildPorts()
{
    // All items are indexed once up front, so the many removals below avoid one search each.
    bringIndexUpToDate();
    // A layer takes its lamps or links with it.
    for (const PortItems& port : m_ports) {
        destroyItem(port.lamps);
        destroyItem(port.links);
        destroyItem(port.label);
    }
    // With the list empty, addPortItems(0) makes items for every port the model has.
    m_ports.clear();
    addPortItems(0);
}

void myScene::addPortItems(int first)
{
    // Starts at the larger of `first` and the number of ports already held, so no port gets a
    // second set; with 3 ports held, addPortItems(0) begins at port 3.
    for (int p = std::max(first, m_ports.size()); p < m_model->portCount(); ++p) {
        const LayoutPort& port = m_model->port(p);
        PortItems items;
        items.label = new PortText(port.colour, port.label);
        items.label->setPos(port.labelPos);
        // Hidden here; syncPort below shows it when the model's labelShown says so.
        items.label->hide();
        // Labels can be dragged only while the model is Idle.
        items.label->setFlag(QGraphicsItem::ItemIsMovable, m_model->drawMode() == LayoutModel::Idle);
        addItem(items.label);
        items.lamps = new PortLayer(PortLayer::Lamps);
        items.links = new PortLayer(PortLayer::Links);
        addItem(items.lamps);
        addItem(items.links);
        // Appended before syncPort, so m_ports.at(p) exists; otherwise syncPort would call
        // addPortItems again for this port.
        m_ports.append(items);
        syncPort(p, 0);
    }
}

void myScene::syncPort(int p, int first)
{
    // A port beyond the held items gets its items made first, together with any missing ports
    // before it.
    if (p >= m_ports.size())
        addPortItems(m_ports.size());
    // A negative port, or one the model does not have, is ignored.
    if (p < 0 || p >= m_ports.size())
        return;
    syncLamps(p, first);
    syncLinks(p, first);
    const LayoutPort& port = m_model->port(p);
    PortText* label = m_ports.at(p).label;
    // Only a position that differs from the model's is written.
    if (label->pos() != port.labelPos)
        label->setPos(port.labelPos);
    label->setVisible(port.labelShown);
}

namespace {

// Selection before hiding: Qt drops the selection of an item it hides, and selects no hidden
// item, and the item reports what Qt did back to the model.
void applyShown(QGraphicsItem* item, bool selected, bool shown)
{
    if (shown)
        item->setVisible(true);
    item->setSelected(selected);
    if (!shown)
        item->setVisible(false);
}

} // namespace

template <typename Item> void myScene::trimItems(QVector<Item*>& items, int count)
{
    if (items.size() <= count)
        return;
    // Example: 7 items and count 4 index the scene once, then destroy items 6, 5 and 4 in that
    // order.
    bringIndexUpToDate();
    while (items.size() > count)
        destroyItem(items.takeLast());
}

void myScene::syncLamps(int p, int first)
{
    PortItems& items = m_ports[p];
    const int count = m_model->port(p).lamps.size();
    // Example: 5 items, 7 model lamps, first 3: nothing is trimmed, items 3 and 4 are updated and
    // lamps 5 and 6 get new items. With 2 lamps instead, items 2 to 4 go and the loop starts at
    // qBound(0, 3, 2) = 2, doing nothing.
    trimItems(items.lampItems, count);
    // Items before `first` show what they showed; new ones are made at the end.
    for (int i = qBound(0, first, items.lampItems.size()); i < count; ++i) {
        // Read again each time: the items report their selection back into the model.
        const LayoutLamp lamp = m_model->port(p).lamps.at(i);
        // The loop reaches index lampItems.size() only when an item is missing, and addLampItem
        // appends exactly one, so item i always shows lamp i.
        Lamp* item = i < items.lampItems.size() ? items.lampItems.at(i) : addLampItem(p, lamp);
        item->setPlace(p, i);
        // Each property is set only when it differs from the model.
        if (item->pos() != lamp.pos)
            item->setPos(lamp.pos);
        if (item->number() != lamp.number)
            item->setNumber(lamp.number);
        if (item->status() != lamp.status)
            item->setStatus(lamp.status);
        // A hidden lamp also ends up unselected, as applyShown explains.
        applyShown(item, lamp.selected, !lamp.hidden);
    }
}

Lamp* myScene::addLampItem(int p, const LayoutLamp& lamp)
{
    auto* item = new Lamp(m_model->port(p).colour, lamp.number, lamp.status, true);
    // The place is the item's index-to-be, which is the list size before the append.
    item->setPlace(p, m_ports.at(p).lampItems.size());
    item->setPos(lamp.pos);
    // Put under the port's lamp layer instead of being added to the scene with addItem.
    m_ports.at(p).lamps->adopt(item);
    m_ports[p].lampItems.append(item);
    return item;
}

void myScene::syncLinks(int p, int first)
{
    PortItems& items = m_ports[p];
    const int count = m_model->port(p).links.size();
    trimItems(items.linkItems, count);
    for (int i = qBound(0, first, items.linkItems.size()); i < count; ++i) {
        const LayoutPort& port = m_model->port(p);
        const LayoutLink link = port.links.at(i);
        // A link shows while the lamp it leads to does.
        const bool shown = i >= port.lamps.size() || !port.lamps.at(i).hidden;
        // value(i) returns null past the end, which is exactly where a new link is appended.
        Link* item = items.linkItems.value(i);
        if (!item) {
            item = makeLink(link.line);
            item->setPlace(p, i);
            items.links->adopt(item);
            items.linkItems.append(item);
        }
        item->setPlace(p, i);
        if (item->linkLine() != link.line)
            item->setLinkLine(link.line);
        applyShown(item, link.selected, shown);
    }
}

void myScene::syncPending()
{
    // Every pending item is destroyed and remade from the model's pending lists; these items sit
    // directly in the scene, in no port layer.
    for (Lamp* lamp : m_pendingLamps)
        destroyItem(lamp);
    for (Link* link : m_pendingLinks)
        destroyItem(link);
    m_pendingLamps.clear();
    m_pendingLinks.clear();
    for (const LayoutLamp& lamp : m_model->pendingLamps()) {
        // Coloured by the port named in the pending lamp itself.
        auto* item = new Lamp(m_model->portColor(lamp.port), lamp.number, lamp.status, true);
        item->setPos(lamp.pos);
        addItem(item);
        m_pendingLamps.append(item);
    }
    for (const QLineF& line : m_model->pendingLinks()) {
        Link* item = makeLink(line);
        addItem(item);
        m_pendingLinks.append(item);
    }
}

Link* myScene::makeLink(const QLineF& line)
{
    auto* link = new Link(line.x1(), line.y1(), line.x2(), line.y2());
    // Z value 2 raises links above items left at the default 0; the width-0 red pen stays one
    // pixel wide at any zoom.
    link->setZValue(2);
    link->setPen(QPen(Qt::red, 0));
    return link;
}

Lamp* myScene::lampItem(int p, int i) const
{
    // No range check here: p must be below layerCount() and i within that port's items.
    return m_ports.at(p).lampItems.at(i);
}

Link* myScene::linkItem(int p, int i) const
{
    return m_ports.at(p).linkItems.at(i);
}

PortText* myScene::portText(int p) const
{
    return m_ports.at(p).label;
}

PortLayer* myScene::lampLayer(int p) const
{
    return m_ports.at(p).lamps;
}

PortLayer* myScene::linkLayer(int p) const
{
    return m_ports.at(p).links;
}

void myScene::lampSelectionChanged(int p, int i, bool selected)
{
    m_model->setLampSelected(p, i, selected);
}

void myScene::linkSelectionChanged(int p, int i, bool selected)
{
    m_model->setLinkSelected(p, i, selected);
}

void myScene::setShowNumbers(bool b)
{
    // Pending preview lamps are not touched.
    for (const PortItems& port : m_ports) {
        for (Lamp* lamp : port.lampItems)
            lamp->setShowNumber(b);
    }
}

void myScene::setPortTextsMovable(bool b)
{
    for (const PortItems& port : m_ports)
        port.label->setFlag(QGraphicsItem::ItemIsMovable, b);
}

void myScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    const CanvasArea& c = m_model->canvas();
    // Each dot is 10 scene units: hDots 64 and vDots 32 give a 640 by 320 rectangle at (startX,
    // startY).
    const QRectF canvas(c.startX, c.startY, 10.0 * c.hDots, 10.0 * c.vDots);
    painter->fillRect(canvas, QBrush(Qt::black));
    // The dot grid is drawn only from a zoom scale of 1.2 upward, using the value last given to
    // setZoomScale.
    if (m_zoomScale >= 1.2)
        painter->drawTiledPixmap(canvas, m_gridTile, QPointF(0, 0));
    QGraphicsScene::drawBackground(painter, rect);
}

UICanvasImageItem* myScene::addBackgroundPicture(const QString& path, QString* error)
{
    // Held in a unique_ptr, so a picture that fails setImage is deleted on the early return.
    auto picture = std::make_unique<UICanvasImageItem>();
    if (!picture->setImage(path, error))
        return nullptr;
    addItem(picture.get());
    // The scene owns it from here.
    UICanvasImageItem* added = picture.release();
    // Listed so the editable switch and the deletion of selected pictures can reach it.
    m_pictures.append(added);
    // Queued: the handler deletes pictures, and the press that asked for it is still being
    // delivered to this one.
    connect(
        added, &UICanvasItemBase::delBkPicTigger, this,
        [this] {
            // With no handler set, the close handle does nothing.
            if (m_pictureDeleteHandler)
                m_pictureDeleteHandler();
        },
        Qt::QueuedConnection);
    return added;
}

void myScene::setBackgroundPicturesEditable(bool b)
{
    // Selection, geometry notifications, resizing and kept aspect ratio are switched on and off
    // together.
    for (UICanvasImageItem* picture : m_pictures) {
        picture->setFlag(QGraphicsItem::ItemIsSelectable, b);
        picture->setFlag(QGraphicsItem::ItemSendsGeometryChanges, b);
        picture->setResizable(b);
        picture->setKeepRatio(b);
    }
}

void myScene::deleteSelectedBackgroundPictures()
{
    // Survivors go into a new list while the selected pictures are deleted along the way.
    QList<UICanvasImageItem*> kept;
    for (UICanvasImageItem* picture : m_pictures) {
        if (picture->isSelected())
            destroyItem(picture);
        else
            kept.append(picture);
    }
    m_pictures = kept;
}
