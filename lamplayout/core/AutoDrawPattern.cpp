/*
 * Converts between a start corner, rows-or-columns and cross choice and the wiring-pattern flag
 * bits, and draws the four-stroke preview of a flag value. flagsFor goes through two lookup tables
 * and cornerOf reads bits 2 and 4 back, with their meaning swapped between rows and columns.
 * startSquare is taken from the first stroke that previewStrokes builds.
 */
#include "AutoDrawPattern.h"

#include <QPointF>

#include <cmath>

namespace AutoDrawPattern {

namespace {

// Two lines from `tip` back 5 along `direction` (a unit vector) and 5 to either side.
QVector<QLineF> arrowheadAt(const QPointF& tip, const QPointF& direction)
{
    // normal is direction turned by 90 degrees; for tip (120, 30) and direction (1, 0) the two
    // lines end at (115, 35) and (115, 25).
    const QPointF normal(-direction.y(), direction.x());
    const QPointF back = tip - 5 * direction;
    return {QLineF(tip, back + 5 * normal), QLineF(tip, back - 5 * normal)};
}

QPointF unit(const QLineF& line)
{
    const double length = line.length();
    // A zero-length line yields the zero vector instead of dividing by zero, and its arrowhead
    // shrinks to the tip.
    return length > 0 ? QPointF(line.dx() / length, line.dy() / length) : QPointF();
}

} // namespace

int flagsFor(int corner, bool columns, bool cross)
{
    // Indexed by corner: rows LeftTop 6 (bits 2 and 4) down to RightBottom 0; columns add 8, so
    // LeftTop 14 runs top to bottom with the first column on the left, and RightTop 10 runs top to
    // bottom from the right.
    static const int rowFlags[] = {6, 4, 2, 0};
    static const int columnFlags[] = {14, 10, 12, 8};
    // Out-of-range corners fall back to LeftTop, which keeps the table index within 0 to 3.
    const int c = corner >= LeftTop && corner <= RightBottom ? corner : LeftTop;
    return (columns ? columnFlags[c] : rowFlags[c]) + (cross ? kCross : 0);
}

int cornerOf(int flags)
{
    const bool columns = (flags & kColumns) != 0;
    const bool bit2 = (flags & 2) != 0;
    const bool bit4 = (flags & 4) != 0;
    // Rows start on the left by bit 2, columns by bit 4; flags 10 (columns, bit 2) gives left
    // false, top true, that is RightTop.
    const bool left = columns ? bit4 : bit2;
    const bool top = columns ? bit2 : bit4;
    return top ? (left ? LeftTop : RightTop) : (left ? LeftBottom : RightBottom);
}

QList<Stroke> previewStrokes(int flags)
{
    const bool columns = (flags & kColumns) != 0;
    const bool forward = (flags & 2) != 0;
    const bool ascending = (flags & 4) != 0;
    const bool cross = (flags & kCross) != 0;
    QList<Stroke> strokes;
    for (int i = 0; i < 4; ++i) {
        // Ascending puts the lines at 30, 50, 70, 90, otherwise at 90, 70, 50, 30.
        const double across = ascending ? 30 + 20 * i : 90 - 20 * i;
        Stroke s;
        if (columns) {
            const double x = across + 30; // columns stand at 60, 80, 100, 120
            s.line = forward ? QLineF(x, 30, x, 90) : QLineF(x, 90, x, 30);
        } else {
            s.line = forward ? QLineF(60, across, 120, across) : QLineF(120, across, 60, across);
        }
        const QPointF d = unit(s.line);
        // With cross wiring every other line runs back: its arrow points at its start.
        s.arrowhead = cross && i % 2 == 1 ? arrowheadAt(s.line.p1(), -d) : arrowheadAt(s.line.p2(), d);
        strokes.append(s);
    }
    return strokes;
}

QRectF startSquare(int flags)
{
    // previewStrokes always returns four strokes, so first() has one; flags 6 start at (60, 30)
    // and give the square (55, 25, 10, 10).
    const QPointF start = previewStrokes(flags).first().line.p1();
    return QRectF(start.x() - 5, start.y() - 5, 10, 10);
}

} // namespace AutoDrawPattern
