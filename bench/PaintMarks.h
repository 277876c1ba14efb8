#pragma once

// Marks spread over an area of a picture, for counting the paints that painted there: each
// mark is a see-through pixel of a colour no drawing of the cases leaves (an opaque paint
// replaces it), set before a paint and looked at after it. Setting and reading a few pixels
// costs nothing next to a paint, so every paint of a run can be checked.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

class PaintMarks
{
public:
    // `across` x `down` marks, evenly spread over `area`.
    explicit PaintMarks(const QRect& area, int across = 4, int down = 4);

    // Before a paint: settles the marks set before the last one, then sets them on `image`
    // (32-bit pixels) again.
    void mark(QImage& image);
    // After a paint (or before the next mark): a paint since mark() that painted over every
    // mark counts as one.
    void settle(const QImage& image);

    int marked() const { return m_marked; }
    // The paints that painted over every mark.
    int paintedOver() const { return m_paintedOver; }

private:
    std::vector<QPoint> m_points;
    bool m_pending = false; // marks set and not yet settled
    int m_marked = 0;
    int m_paintedOver = 0;
};
