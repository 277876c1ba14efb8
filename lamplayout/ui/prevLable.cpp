/*
 * Draws the wiring preview into a 200 by 200 pixmap whenever the flags change, and paints that
 * pixmap over the label's own painting.
 */
#include "prevLable.h"

#include "AutoDrawPattern.h"

#include <QPainter>

prevLable::prevLable(QWidget* parent) : QLabel(parent), m_flags(AutoDrawPattern::kDefaultFlags)
{
    // Drawn once at construction with the default flags, so the first paint already has a picture.
    redraw();
}

void prevLable::setFlags(int flags)
{
    m_flags = flags;
    redraw();
    update();
}

void prevLable::redraw()
{
    // The grey fill first wipes the previous flags' drawing.
    m_picture.fill(QColor(192, 192, 192));
    QPainter painter(&m_picture);
    const QList<AutoDrawPattern::Stroke> strokes = AutoDrawPattern::previewStrokes(m_flags);
    painter.setBrush(QColor(70, 21, 12));
    painter.drawRect(AutoDrawPattern::startSquare(m_flags));
    // A 4-pixel black pen with no brush draws each stroke and its arrowhead lines.
    painter.setPen(QPen(QBrush(Qt::black), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    for (const AutoDrawPattern::Stroke& stroke : strokes) {
        painter.drawLine(stroke.line);
        for (const QLineF& line : stroke.arrowhead)
            painter.drawLine(line);
    }
}

void prevLable::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
