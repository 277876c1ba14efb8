#pragma once

#include <QGraphicsItem>
#include <QPointF>
#include <QVector>

// The floating preview of lamps being pasted, drawn, moved, turned or mirrored: it shows the
// layout model's group points (relative scene positions). Owned by the scene; GUI thread only.
class LampGroup : public QGraphicsItem
{
public:
    explicit LampGroup(const QVector<QPointF>& points);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setGroupPoints(const QVector<QPointF>& points);
    const QVector<QPointF>& points() const { return m_points; }

private:
    QVector<QPointF> m_points;
    QRectF m_rect;
};
