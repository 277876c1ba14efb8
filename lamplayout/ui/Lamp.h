#pragma once

#include <QColor>
#include <QGraphicsItem>

// One lamp on the canvas: a 10 x 10 cell at its position, dragged with the other selected
// lamps. Owned by the scene; GUI thread only.
class Lamp : public QGraphicsItem
{
public:
    enum Status { Normal = 0, CurrentPort = 1, Duplicate = 2 };

    Lamp(const QColor& colour, int number, int status, bool showNumber);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setNumber(int n) { m_number = n; update(); }
    void setStatus(int s) { m_status = s; update(); }
    void setShowNumber(bool b) { m_showNumber = b; update(); }
    int number() const { return m_number; }
    int status() const { return m_status; }
    bool showNumber() const { return m_showNumber; }
    QColor colour() const { return m_colour; }

protected:
    // Qt selects and drags the selected lamps; Shift holds them still (it draws a straight
    // run instead), and a release snaps every selected lamp to its cell.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QColor m_colour;
    int m_number;
    int m_status;
    bool m_showNumber;
};
