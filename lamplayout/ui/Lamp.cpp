#include "Lamp.h"

#include "CanvasGeometry.h"
#include "myScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

Lamp::Lamp(const QColor& colour, int number, int status, bool showNumber)
    : m_colour(colour), m_number(number), m_status(status), m_showNumber(showNumber)
{
    setZValue(1);
    setFlags(ItemIsMovable | ItemIsSelectable);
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
    using CanvasGeometry::LampDetail;
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    const LampDetail detail = CanvasGeometry::lampDetail(lod, m_showNumber);
    if (detail == LampDetail::Hidden)
        return;
    if (detail == LampDetail::FilledSquare) {
        // Too small for a circle to read: a square in the port's colour, whatever the state.
        painter->fillRect(boundingRect(), m_colour);
        return;
    }
    if (isSelected()) {
        painter->setPen(QPen(QBrush(Qt::red), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QColor(255, 255, 0));
    } else {
        painter->setPen(QPen(Qt::white, 0));
        painter->setBrush(m_status == CurrentPort || m_status == Duplicate ? QColor(180, 0, 0) : m_colour);
    }
    painter->drawEllipse(boundingRect());
    if (detail == LampDetail::CircleWithNumber) {
        QFont font(QStringLiteral("Times"));
        font.setPointSize(3);
        font.setStyleStrategy(QFont::ForceOutline);
        painter->setFont(font);
        painter->setPen(Qt::red);
        painter->setBrush(Qt::red);
        painter->drawText(QRectF(1, 1, 7, 4), Qt::AlignCenter, QString::number(m_number));
    }
}

void Lamp::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mousePressEvent(event);
    update();
}

void Lamp::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        update();
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void Lamp::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (isSelected()) {
        if (auto* canvas = qobject_cast<myScene*>(scene()))
            canvas->snapSelectedLamps();
    }
    update();
    QGraphicsItem::mouseReleaseEvent(event);
}
