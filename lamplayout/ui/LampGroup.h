#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPair>
#include <QPointF>

// The floating preview of lamps being pasted, drawn, moved, turned or mirrored.
// Points are relative scene positions; sources (global port, index in that port) are kept
// only while the group stands for a selection being moved. Owned by the scene; GUI thread only.
class LampGroup : public QGraphicsItem
{
public:
    using Source = QPair<int, int>;

    explicit LampGroup(const QList<QPointF>& points);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setGroupPoints(const QList<QPointF>& points);
    void setGroupPointsNormalised(const QList<QPointF>& points);
    void setGroupPointsWithSources(const QList<QPointF>& points, const QList<Source>& sources);
    void rotateGroup(double degrees);
    void mirrorGroup(bool vertical);

    const QList<QPointF>& points() const { return m_points; }
    const QList<Source>& sources() const { return m_sources; }

private:
    void assignPoints(const QList<QPointF>& points);

    QList<QPointF> m_points;
    QList<Source> m_sources;
    QRectF m_rect;
};
