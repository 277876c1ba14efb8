#pragma once

#include <QGraphicsItem>
#include <QVector>
#include <QPair>
#include <QPointF>

// The floating preview of lamps being pasted, drawn, moved, turned or mirrored.
// Points are relative scene positions; sources (global port, index in that port) are kept
// only while the group stands for a selection being moved. Owned by the scene; GUI thread only.
class LampGroup : public QGraphicsItem
{
public:
    using Source = QPair<int, int>;

    explicit LampGroup(const QVector<QPointF>& points);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setGroupPoints(const QVector<QPointF>& points);
    void setGroupPointsNormalised(const QVector<QPointF>& points);
    void setGroupPointsWithSources(const QVector<QPointF>& points, const QVector<Source>& sources);
    void rotateGroup(double degrees);
    void mirrorGroup(bool vertical);

    const QVector<QPointF>& points() const { return m_points; }
    const QVector<Source>& sources() const { return m_sources; }

private:
    void assignPoints(const QVector<QPointF>& points);

    QVector<QPointF> m_points;
    QVector<Source> m_sources;
    QRectF m_rect;
};
