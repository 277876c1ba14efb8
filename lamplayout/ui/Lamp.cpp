/*
 * A 10x10 lamp cell on the canvas that the user can select and move, with a circular hit shape. It
 * draws itself through drawInto, at a level of detail chosen from the painter's scale. When a
 * parent PortLayer exists, repaints go through that layer's refresh of the cell rectangle.
 * itemChange keeps m_cell and m_chosen in step with the item, reports selection changes to the
 * myScene canvas, and a mouse release on a selected lamp asks the canvas to snap the selection.
 */
#include "Lamp.h"

#include "CanvasGeometry.h"
#include "PortLayer.h"
#include "myScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

Lamp::Lamp(const QColor& colour, int number, int status, bool showNumber)
    : m_colour(colour), m_number(number), m_status(status), m_showNumber(showNumber)
{
    // A Z value of 1 keeps the lamp above items at 0.
    setZValue(1);
    // ItemSendsGeometryChanges is needed for position changes to reach itemChange.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

QRectF Lamp::boundingRect() const
{
    return QRectF(0, 0, 10, 10);
}

QPainterPath Lamp::shape() const
{
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void Lamp::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    drawInto(painter, boundingRect(),
             QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()));
}

void Lamp::drawInto(QPainter* painter, const QRectF& cell, double lod) const
{
    using CanvasGeometry::LampDetail;
    // The detail level depends on the zoom and on whether numbers are shown. Hidden draws nothing
    // at all.
    const LampDetail detail = CanvasGeometry::lampDetail(lod, m_showNumber);
    if (detail == LampDetail::Hidden)
        return;
    if (detail == LampDetail::FilledSquare) {
        // Too small for a circle to read: a square in the port's colour, whatever the state.
        painter->fillRect(cell, m_colour);
        return;
    }
    if (m_chosen) {
        painter->setPen(QPen(QBrush(Qt::red), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QColor(255, 255, 0));
    } else {
        painter->setPen(QPen(Qt::white, 0));
        // The current port and duplicates are filled dark red. Other lamps use the port's colour.
        painter->setBrush(m_status == CurrentPort || m_status == Duplicate ? QColor(180, 0, 0) : m_colour);
    }
    painter->drawEllipse(cell);
    if (detail == LampDetail::CircleWithNumber) {
        QFont font(QStringLiteral("Times"));
        font.setPointSize(3);
        font.setStyleStrategy(QFont::ForceOutline);
        painter->setFont(font);
        painter->setPen(Qt::red);
        painter->setBrush(Qt::red);
        // The number is drawn into a 7x4 box inset by one unit inside the 10x10 cell.
        painter->drawText(QRectF(cell.x() + 1, cell.y() + 1, 7, 4), Qt::AlignCenter,
                          QString::number(m_number));
    }
}

void Lamp::setPlace(int port, int index)
{
    m_port = port;
    m_index = index;
}

void Lamp::setNumber(int n)
{
    m_number = n;
    refresh();
}

void Lamp::setStatus(int s)
{
    m_status = s;
    refresh();
}

void Lamp::setShowNumber(bool b)
{
    m_showNumber = b;
    refresh();
}

void Lamp::refresh()
{
    // The parent is taken to be a PortLayer. A lamp without a parent repaints itself.
    if (auto* layer = static_cast<PortLayer*>(parentItem()))
        layer->refresh(QRectF(m_cell, QSizeF(10, 10)));
    else
        update();
}

QVariant Lamp::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // A layer paints the lamp, so the lamp tells it where it was and where it is now.
    switch (change) {
    // This step runs before the move with the old m_cell, so the old area is repainted. The next
    // case stores the new position and repaints there.
    case ItemPositionChange:
        refresh();
        break;
    case ItemPositionHasChanged:
        m_cell = value.toPointF();
        refresh();
        break;
    case ItemSelectedHasChanged:
        m_chosen = value.toBool();
        refresh();
        if (auto* canvas = qobject_cast<myScene*>(scene()))
            canvas->lampSelectionChanged(m_port, m_index, m_chosen);
        break;
    case ItemVisibleHasChanged:
        m_shown = value.toBool();
        refresh();
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void Lamp::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mousePressEvent(event);
    update();
}

void Lamp::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // With Shift held the drag does not move the lamp; it only repaints.
    if (event->modifiers() & Qt::ShiftModifier) {
        update();
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void Lamp::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Snapping runs once per release, for the whole selection, and only when this lamp is
    // selected.
    if (isSelected()) {
        if (auto* canvas = qobject_cast<myScene*>(scene()))
            canvas->snapSelectedLamps();
    }
    update();
    QGraphicsItem::mouseReleaseEvent(event);
}
