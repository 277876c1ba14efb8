/*
 * A selectable line item that copies its line, visibility and selection into fields, so a port
 * layer can draw many links from them. Moves go through setLinkLine, and selection changes are
 * reported to the scene with the model place.
 */
#include "Link.h"

#include "PortLayer.h"
#include "myScene.h"

#include <QPainter>

Link::Link()
{
    setFlags(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

Link::Link(qreal x1, qreal y1, qreal x2, qreal y2) : QGraphicsLineItem(x1, y1, x2, y2), m_line(x1, y1, x2, y2)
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

void Link::refresh()
{
    // Asks the parent port layer to repaint the line's normalised box, grown by 1 on each side so
    // a horizontal or vertical line still covers an area. A link without a parent item repaints
    // nothing here.
    if (auto* layer = static_cast<PortLayer*>(parentItem()))
        layer->refresh(QRectF(m_line.p1(), m_line.p2()).normalized().adjusted(-1, -1, 1, 1));
}

void Link::setLinkLine(const QLineF& l)
{
    // Refreshing before and after the change repaints both the old area and the new one.
    refresh();
    m_line = l;
    setLine(l);
    refresh();
}

void Link::setPlace(int port, int index)
{
    m_port = port;
    m_index = index;
}

QVariant Link::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        m_chosen = value.toBool();
        refresh();
        if (auto* canvas = qobject_cast<myScene*>(scene()))
            canvas->linkSelectionChanged(m_port, m_index, m_chosen);
    } else if (change == ItemVisibleHasChanged) {
        m_shown = value.toBool();
        refresh();
    }
    return QGraphicsLineItem::itemChange(change, value);
}
