#include "PortLayer.h"

#include "Lamp.h"
#include "Link.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QVector>

#include <algorithm>

PortLayer::PortLayer(Kind kind) : m_kind(kind)
{
    setZValue(kind == Lamps ? 1 : 2);
    // Painting only what the view exposes needs the exposed rectangle. The layer is never
    // transparent; saying that its opacity does not reach its children spares Qt a walk over
    // every child on each repaint request.
    // Its bounds contain every child, so Qt looks into a layer only where the layer is.
    setFlags(ItemUsesExtendedStyleOption | ItemDoesntPropagateOpacityToChildren |
             ItemContainsChildrenInShape);
}

QRectF PortLayer::boundingRect() const
{
    return m_bounds;
}

void PortLayer::adopt(QGraphicsItem* child)
{
    child->setParentItem(this);
    child->setFlag(ItemHasNoContents);
    refresh(child->mapRectToParent(child->boundingRect()));
}

void PortLayer::refresh(const QRectF& rect)
{
    if (!m_bounds.contains(rect)) {
        prepareGeometryChange();
        m_bounds = m_bounds.isEmpty() ? rect : m_bounds.united(rect);
    }
    update(rect);
}

void PortLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Everything is tested against the exposed area only when part of the layer lies outside it.
    const QRectF exposed = option->exposedRect;
    const bool whole = exposed.contains(m_bounds);
    const QList<QGraphicsItem*> children = childItems();
    if (m_kind == Links) {
        // One pen per state, all lines of a state at once.
        QVector<QLineF> plain;
        QVector<QLineF> selected;
        plain.reserve(children.size());
        for (const QGraphicsItem* child : children) {
            const auto* link = static_cast<const Link*>(child);
            if (!link->shown())
                continue;
            const QLineF& line = link->linkLine();
            if (!whole && (std::min(line.x1(), line.x2()) > exposed.right() + 1 ||
                           std::min(line.y1(), line.y2()) > exposed.bottom() + 1 ||
                           std::max(line.x1(), line.x2()) < exposed.left() - 1 ||
                           std::max(line.y1(), line.y2()) < exposed.top() - 1))
                continue;
            (link->chosen() ? selected : plain).append(line);
        }
        painter->setPen(QPen(Qt::red, 0));
        painter->drawLines(plain);
        painter->setPen(QPen(Qt::yellow, 0));
        painter->drawLines(selected);
        return;
    }
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    for (const QGraphicsItem* child : children) {
        const auto* lamp = static_cast<const Lamp*>(child);
        if (!lamp->shown())
            continue;
        const QPointF& at = lamp->cell();
        if (!whole && (at.x() > exposed.right() || at.y() > exposed.bottom() ||
                       at.x() + 10 < exposed.left() || at.y() + 10 < exposed.top()))
            continue;
        lamp->drawInto(painter, QRectF(at, QSizeF(10, 10)), lod);
    }
}
