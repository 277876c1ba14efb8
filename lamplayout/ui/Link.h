#pragma once

#include <QGraphicsLineItem>

// A wire between two consecutive lamps of a port (or the stub to a port's first lamp).
// Owned by the scene; GUI thread only.
class Link : public QGraphicsLineItem
{
public:
    Link();
    Link(qreal x1, qreal y1, qreal x2, qreal y2);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
