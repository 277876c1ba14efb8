#pragma once

#include <QColor>
#include <QGraphicsItem>

// One lamp of the layout model on the canvas: a 10 x 10 cell at its position, dragged with the
// other selected lamps. Owned by the scene; GUI thread only.
class Lamp : public QGraphicsItem
{
public:
    enum Status
    {
        Normal = 0,
        CurrentPort = 1,
        Duplicate = 2
    };

    Lamp(const QColor& colour, int number, int status, bool showNumber);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Draws the lamp into `cell` (painter coordinates) as the level of detail `lod` asks; the
    // port's layer draws every lamp of the port this way.
    void drawInto(QPainter* painter, const QRectF& cell, double lod) const;

    // The model lamp this item shows (global port, index in it); selection is reported there.
    // Items outside any port (the straight run's preview) keep (-1, -1).
    void setPlace(int port, int index);
    void setNumber(int n);
    void setStatus(int s);
    void setShowNumber(bool b);
    int number() const { return m_number; }
    int status() const { return m_status; }
    bool showNumber() const { return m_showNumber; }
    QColor colour() const { return m_colour; }
    // Position, visibility and selection as last announced by Qt, kept here so that a layer
    // drawing thousands of lamps reads one object per lamp.
    const QPointF& cell() const { return m_cell; }
    bool shown() const { return m_shown; }

protected:
    // Qt selects and drags the selected lamps; Shift holds them still (it draws a straight
    // run instead), and a release snaps every selected lamp to its cell.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // Repaints the lamp where it is drawn: by its port's layer, or by itself.
    void refresh();

    QColor m_colour;
    int m_number;
    int m_status;
    bool m_showNumber;
    QPointF m_cell;
    bool m_shown = true;
    bool m_chosen = false;
    int m_port = -1;
    int m_index = -1;
};
