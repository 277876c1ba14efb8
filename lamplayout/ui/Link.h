#pragma once

#include <QGraphicsLineItem>

// A wire between two consecutive lamps of a port (or the stub to a port's first lamp); painted
// by its port's layer once it belongs to a port.
// Owned by the scene; GUI thread only.
class Link : public QGraphicsLineItem
{
public:
    Link();
    Link(qreal x1, qreal y1, qreal x2, qreal y2);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Moves the line, repainting where it was and where it is now (also when a port's layer
    // paints it). Links of a port are moved only this way.
    void setLinkLine(const QLineF& line);
    // The model link this item shows (global port, index in it); selection is reported there.
    void setPlace(int port, int index);
    // The line, visibility and selection as last set, kept here for the layer that draws
    // thousands of links.
    const QLineF& linkLine() const { return m_line; }
    bool shown() const { return m_shown; }
    bool chosen() const { return m_chosen; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void refresh();

    QLineF m_line;
    bool m_shown = true;
    bool m_chosen = false;
    int m_port = -1;
    int m_index = -1;
};
