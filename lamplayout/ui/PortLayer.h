#pragma once

#include <QGraphicsItem>
#include <QRectF>

// The items of one port of one kind (its lamps, or its links) as children of one item that
// paints them all at once. The children keep their own shapes for selection, picking and
// dragging but paint nothing themselves, so a view walks one item per port and kind, not one
// per lamp, and removing a lamp touches its port's list only. Owned by the scene; GUI thread only.
class PortLayer : public QGraphicsItem
{
public:
    enum Kind
    {
        Lamps,
        Links
    };

    explicit PortLayer(Kind kind);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Takes `child` (a Lamp or a Link) into this layer; it is painted here from now on.
    void adopt(QGraphicsItem* child);
    // Repaints `rect` (layer coordinates, which are scene coordinates), growing the layer's
    // bounds when the rectangle lies outside them.
    void refresh(const QRectF& rect);

private:
    Kind m_kind;
    QRectF m_bounds;
};
