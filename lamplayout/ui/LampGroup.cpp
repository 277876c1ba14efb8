/*
 * Draws the floating preview for a group of lamps. Paint lays a framed rectangle over the group's
 * bounds, then a 10 x 10 dot at each point (the first one red), then a black line joining
 * consecutive points. setGroupPoints is the one place where the points and the bounds change
 * together.
 */
#include "LampGroup.h"

#include "CanvasGeometry.h"

#include <QPainter>

LampGroup::LampGroup(const QVector<QPointF>& points)
{
    // A z value of 2 draws the preview above sibling items that have a lower z value.
    setZValue(2);
    setGroupPoints(points);
}

QRectF LampGroup::boundingRect() const
{
    return m_rect;
}

void LampGroup::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(QPen(QColor(100, 100, 100), 0));
    painter->setCompositionMode(QPainter::CompositionMode_Lighten);
    painter->setBrush(QColor(60, 120, 40));
    painter->drawRect(m_rect);

    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF& p = m_points.at(i);
        painter->setBrush(i == 0 ? QColor(255, 0, 0) : QColor(180, 240, 160));
        painter->drawEllipse(QRect(static_cast<int>(p.x()), static_cast<int>(p.y()), 10, 10));
    }

    painter->setPen(QPen(Qt::black, 0));
    const QPointF offset(10, 10);
    for (int i = 1; i < m_points.size(); ++i)
        painter->drawLine(m_points.at(i - 1) + offset, m_points.at(i) + offset);
    painter->restore();
}

void LampGroup::setGroupPoints(const QVector<QPointF>& points)
{
    // This must come before m_rect changes, so the scene drops its record of the old bounds.
    prepareGeometryChange();
    m_points = points;
    m_rect = CanvasGeometry::groupRect(m_points);
}
