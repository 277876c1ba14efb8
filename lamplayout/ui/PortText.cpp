#include "PortText.h"

#include <QBrush>
#include <QFont>
#include <QPen>

PortText::PortText(const QColor& colour, const QString& text) : m_colour(colour), m_text(text)
{
    setZValue(2);
    setText(text);
    setPen(QPen(colour, 0));
    setBrush(colour);
    QFont font(QStringLiteral("Times"), 5, QFont::Normal);
    font.setStyleStrategy(QFont::ForceOutline);
    setFont(font);
    setFlags(ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
    // Outlined text is slow to lay out; the label is drawn once per zoom and then copied.
    setCacheMode(DeviceCoordinateCache);
}
