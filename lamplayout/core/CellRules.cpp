/*
 * Turns cursor and drag coordinates into cell corners and computes the cells the canvas editor
 * fills: runs in a direction, the straight run toward the cursor, grid patterns, and the wiring
 * links between a port's lamps. straightRunCells builds a slanted band around the line from the
 * last lamp to the cursor with straightRunBand, then scans the cells between them in wiring order
 * and keeps those whose centres fall inside the band. chainLinks starts with CanvasGeometry's
 * label stub and then joins consecutive lamp centres.
 */
#include "CellRules.h"

#include "CanvasGeometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace CellRules {

namespace {

int truncated(double v)
{
    // Truncates toward zero: -7.9 gives -7.
    return static_cast<int>(v);
}

int signTowards(double from, double to)
{
    // Equal coordinates count as ascending, so a run along an axis still gets a direction on the
    // other axis.
    return to < from ? -1 : 1;
}

// The band of half-width 5 around the segment from a to b, shifted 2 units toward b on
// each axis, so that the last lamp's own cell falls outside and the cursor's cell inside.
QPolygonF straightRunBand(const QPointF& a, const QPointF& b)
{
    // The absolute differences keep theta within [0, pi/2], and the signs below restore the
    // direction; the offsets are computed in float.
    const float theta = static_cast<float>(std::atan2(std::fabs(b.y() - a.y()), std::fabs(b.x() - a.x())));
    const float s = 5.0f * std::sin(theta);
    const float k = 5.0f * std::cos(theta);
    const int sx = signTowards(a.x(), b.x());
    const int sy = signTowards(a.y(), b.y());
    // Perpendicular to the segment's real direction (sx cos, sy sin).
    const QPointF n(-sy * static_cast<double>(s), sx * static_cast<double>(k));
    // For a run straight to the right from a = (45, 25) to b = (85, 25): theta is 0 and n is (0,
    // 5), so the shifted band spans x 47 to 87 and y 22 to 32; the last lamp's centre at x 45
    // falls outside it and the cursor's centre at 85 inside.
    const QPointF shift(2.0 * sx, 2.0 * sy);
    return QPolygonF({a + n + shift, a - n + shift, b - n + shift, b + n + shift});
}

} // namespace

int cell(double v)
{
    const int t = truncated(v);
    // Rounds down to a multiple of 10: 37 gives 30, -3 gives -10 and -13 gives -20; the extra step
    // for negatives stops truncation from merging the cells on either side of 0.
    return (t / 10 - (t < 0 ? 1 : 0)) * 10;
}

int groupTarget(double q, double v)
{
    // The group coordinate is rounded to whole cells ((q + 5) / 10, truncated) and added to the
    // cursor's cell: q 23 and v 47 give (2 + 4) * 10 = 60.
    return (truncated((q + 5) / 10) + cell(v) / 10) * 10;
}

int snapDrag(double v)
{
    const int t = truncated(v);
    // 15 gives 20, -15 gives -20 and 14 gives 10.
    return (t + (t >= 0 ? 5 : -5)) / 10 * 10;
}

QPoint runStep(int direction)
{
    static const QPoint steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // Any other direction gives (0, 0), and runPositions then returns `last` repeated count times.
    return direction >= 0 && direction < 8 ? steps[direction] : QPoint();
}

QVector<QPointF> runPositions(const QPointF& last, int direction, int count)
{
    const QPointF step = QPointF(runStep(direction)) * CanvasGeometry::kCellSize;
    QVector<QPointF> out;
    // A negative count reserves nothing, and the loop produces no points.
    out.reserve(std::max(0, count));
    QPointF at = last;
    for (int i = 0; i < count; ++i) {
        at += step;
        out.append(at);
    }
    return out;
}

QVector<QPointF> straightRunCells(const QPointF& lastLamp, const QPointF& cursor)
{
    const QPointF a = CanvasGeometry::lampCentre(lastLamp);
    // Centre of the cursor's cell: 37 gives 35; -3 gives -5, the centre of the cell from -10 to 0.
    const auto centreOf = [](double v) { return truncated(v / 10) * 10 + (v < 0 ? -5 : 5); };
    const QPointF b(centreOf(cursor.x()), centreOf(cursor.y()));
    const QPolygonF band = straightRunBand(a, b);
    const QRectF bandBox = band.boundingRect();

    const int firstColumn = truncated(lastLamp.x());
    const int firstRow = truncated(lastLamp.y());
    const int lastColumn = truncated(b.x()) - 5;
    const int lastRow = truncated(b.y()) - 5;
    // Both steps point from the last lamp toward the cursor, which makes the output follow wiring
    // order.
    const int dx = lastColumn < firstColumn ? -10 : 10;
    const int dy = lastRow < firstRow ? -10 : 10;
    // Counted, so that a lamp off the grid of tens (read from a file) cannot make the scan
    // miss its end.
    const int columns = std::abs(lastColumn - firstColumn) / 10 + 1;
    const int rows = std::abs(lastRow - firstRow) / 10 + 1;
    QVector<QPointF> out;
    for (int i = 0; i < columns; ++i) {
        const int x = firstColumn + i * dx;
        // Only cells whose centres the band's box reaches can be inside the band.
        if (x + 5 < bandBox.left() || x + 5 > bandBox.right())
            continue;
        for (int j = 0; j < rows; ++j) {
            const int y = firstRow + j * dy;
            // The cheap box test runs first, so containsPoint is only called for centres the band
            // might hold.
            if (y + 5 >= bandBox.top() && y + 5 <= bandBox.bottom() &&
                band.containsPoint(QPointF(x + 5, y + 5), Qt::OddEvenFill))
                out.append(QPointF(x, y));
        }
    }
    return out;
}

QVector<QPointF> gridPattern(int xCount, int yCount, int xStep, int yStep, int flags)
{
    const bool serpentine = (flags & 1) != 0;
    const bool firstAscending = (flags & 2) != 0;
    const bool linesAscending = (flags & 4) != 0;
    const bool columns = (flags & 8) != 0;
    const int lines = columns ? xCount : yCount;
    const int perLine = columns ? yCount : xCount;
    // Steps are given in cells and become scene units here.
    const double lineStep = 10.0 * (columns ? xStep : yStep);
    const double pointStep = 10.0 * (columns ? yStep : xStep);
    QVector<QPointF> out;
    // If either count is zero or negative, the list is empty.
    if (lines <= 0 || perLine <= 0)
        return out;
    out.reserve(lines * perLine);
    for (int i = 0; i < lines; ++i) {
        const double across = (linesAscending ? i : lines - 1 - i) * lineStep;
        // Every second line is reversed after the first-line direction is applied: 3 points
        // ascending give 0, 1, 2, then 2, 1, 0.
        const bool reversed = serpentine && i % 2 == 1;
        for (int j = 0; j < perLine; ++j) {
            int at = firstAscending ? j : perLine - 1 - j;
            if (reversed)
                at = perLine - 1 - at;
            const double along = at * pointStep;
            out.append(columns ? QPointF(across, along) : QPointF(along, across));
        }
    }
    return out;
}

QVector<QLineF> chainLinks(const QVector<QPointF>& lamps)
{
    QVector<QLineF> out;
    out.reserve(lamps.size());
    QPointF previous;
    for (int i = 0; i < lamps.size(); ++i) {
        const QPointF at(truncated(lamps.at(i).x()), truncated(lamps.at(i).y()));
        out.append(i == 0 ? CanvasGeometry::firstLinkFor(at)
                          : QLineF(previous, CanvasGeometry::lampCentre(at)));
        // Each link after the first starts at the previous lamp's centre, so n lamps give n links.
        previous = CanvasGeometry::lampCentre(at);
    }
    return out;
}

} // namespace CellRules
