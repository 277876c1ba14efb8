#pragma once

#include "Colour.h"

#include <QColor>

// The opaque QColor of a record's colour, for painting with QPainter. Any thread.
inline QColor toQColor(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}
