#include "Link.h"

#include <QPainter>

Link::Link()
{
    setFlags(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

Link::Link(qreal x1, qreal y1, qreal x2, qreal y2) : QGraphicsLineItem(x1, y1, x2, y2)
{
    setFlags(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

void Link::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Drawn by hand so that a selected link shows yellow without the default dashed frame.
    painter->setPen(QPen(isSelected() ? Qt::yellow : Qt::red, 0));
    painter->drawLine(line());
}
