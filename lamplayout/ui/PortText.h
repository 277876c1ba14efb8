#pragma once

#include <QColor>
#include <QGraphicsSimpleTextItem>

// The "C1P1" label at the start of a port's wiring. Owned by the scene; GUI thread only.
class PortText : public QGraphicsSimpleTextItem
{
public:
    PortText(const QColor& colour, const QString& text);

    QColor colour() const { return m_colour; }
    QString labelText() const { return m_text; }

private:
    QColor m_colour;
    QString m_text;
};
