/*
 * Works out the lamp canvas's port numbering and colours, where a lamp's centre, stub link and
 * label go, how a lamp is drawn at a given zoom, and how a floating group's point list is turned
 * or flipped. The group functions share one pattern: integerBounds reads the truncated extents,
 * rotatePoints and mirrorPoints move each point relative to those extents, and both pass their
 * result to normalisePoints, so a transformed group again starts at (0, 0).
 */
#include "CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace CanvasGeometry {

namespace {

// Extents of the truncated coordinates; stays all zero when built from an empty list.
struct IntBounds
{
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

IntBounds integerBounds(const QVector<QPointF>& points)
{
    IntBounds b;
    if (points.isEmpty())
        return b;
    // Seeded from the first point rather than from 0 so that all-positive or all-negative sets get
    // their true extents; the cast truncates toward zero, so -3.7 counts as -3.
    b.minX = b.maxX = static_cast<int>(points.first().x());
    b.minY = b.maxY = static_cast<int>(points.first().y());
    for (const QPointF& p : points) {
        const int x = static_cast<int>(p.x());
        const int y = static_cast<int>(p.y());
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

// Angle of (dx, dy) from the +x axis in [0, 2 pi), exact on the axes.
double angleOf(double dx, double dy)
{
    constexpr double pi = 3.14159265359;
    if (dx == 0.0 && dy > 0.0)
        return pi / 2;
    if (dx == 0.0 && dy < 0.0)
        return 3 * pi / 2;
    if (dy == 0.0 && dx > 0.0)
        return 0.0;
    if (dy == 0.0 && dx < 0.0)
        return pi;
    double a = std::atan2(dy, dx);
    // atan2 returns values in (-pi, pi], so negative angles are moved up by a full turn: -pi/2
    // becomes 3 pi/2.
    if (a < 0)
        a += 2 * pi;
    return a;
}

// Rotation leaves rounding noise (19.999999999999996); integer parts of such values would
// move lamps off their cells, so values that are whole up to the noise become whole.
double snapNoise(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

} // namespace

int globalPortIndex(int control, int port, int portsPerControl)
{
    // Example: control 2, port 3 with 16 ports per control gives 16 + 2 = 18.
    return (control - 1) * portsPerControl + (port - 1);
}

QString portLabelText(int p, int portsPerControl)
{
    // A non-positive count is read as 1 so the division and remainder below never divide by zero;
    // this reverses globalPortIndex, so p 18 with 16 per control gives "C2P3".
    const int per = portsPerControl > 0 ? portsPerControl : 1;
    return QStringLiteral("C%1P%2").arg(p / per + 1).arg(p % per + 1);
}

const QList<QColor>& portColorTable()
{
    // A function-local static, built on the first call; the language guarantees that this
    // initialisation runs once, even when threads race.
    static const QList<QColor> table = {
        QColor(255, 202, 225), QColor(117, 242, 103), QColor(115, 115, 222), QColor(255, 127, 115),
        QColor(0, 195, 195),   QColor(208, 249, 204), QColor(183, 255, 255), QColor(253, 238, 197),
        QColor(236, 194, 242), QColor(241, 255, 183), QColor(253, 210, 206), QColor(211, 211, 255),
        QColor(226, 226, 226), QColor(213, 253, 51),  QColor(209, 27, 104),  QColor(193, 0, 224),
    };
    return table;
}

QColor portColorFor(int p, int portsPerControl)
{
    const QList<QColor>& table = portColorTable();
    const int per = portsPerControl > 0 ? portsPerControl : 1;
    // More than 16 ports per control (a project file can ask for it) wraps the table.
    const int index = (p >= 0 ? p : 0) % per % table.size();
    // The index is the port within its control, wrapped to the table and with negative p read as
    // 0: p 18 with 16 per control gives 2; p 17 with 20 per control gives 17 % 16 = 1.
    return table.at(index);
}

QPointF lampCentre(const QPointF& lampPos)
{
    // A lamp's position is its cell's top-left corner, so the centre lies half a cell in on each
    // axis.
    return lampPos + QPointF(kHalfCell, kHalfCell);
}

QLineF firstLinkFor(const QPointF& lampPos)
{
    // A lamp at (40, 20) gives the line from (35, 15) to (45, 25).
    return QLineF(lampPos - QPointF(kHalfCell, kHalfCell), lampCentre(lampPos));
}

QPointF labelPosFor(const QPointF& lampPos)
{
    // One cell up and left of the lamp, so a lamp at (40, 20) puts the label at (30, 10), and the
    // stub from firstLinkFor starts at the centre of that label's cell.
    return lampPos - QPointF(kCellSize, kCellSize);
}

LampDetail lampDetail(double levelOfDetail, bool showNumber)
{
    // Below 0.8 nothing is drawn and from 0.8 to just under 1.0 a filled square; from 1.5 with
    // numbers on, a numbered circle; everything else, including 1.0 to 1.5 with numbers on, is a
    // plain circle.
    if (levelOfDetail < 0.8)
        return LampDetail::Hidden;
    if (levelOfDetail < 1.0)
        return LampDetail::FilledSquare;
    if (levelOfDetail >= 1.5 && showNumber)
        return LampDetail::CircleWithNumber;
    return LampDetail::Circle;
}

QRectF groupRect(const QVector<QPointF>& points)
{
    if (points.isEmpty())
        return QRectF(-5, -5, 10, 10);
    const IntBounds b = integerBounds(points);
    // The box starts at (0, 0), as normalised points do, and adds one cell because each point is a
    // cell's corner: x from 0 to 30 gives a width of 40.
    return QRectF(0, 0, b.maxX - b.minX + kCellSize, b.maxY - b.minY + kCellSize);
}

QVector<QPointF> normalisePoints(const QVector<QPointF>& points)
{
    // The truncated minimum is subtracted, so fractional parts survive: (12.5, 7) and (20, 9)
    // become (0.5, 0) and (8, 2).
    const IntBounds b = integerBounds(points);
    QVector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        out.append(QPointF(p.x() - b.minX, p.y() - b.minY));
    return out;
}

QVector<QPointF> rotatePoints(const QVector<QPointF>& points, double degrees)
{
    const IntBounds b = integerBounds(points);
    // Integer division: bounds 0 to 30 give a centre of 15, while 0 to 15 gives 7.
    const double cx = b.minX + (b.maxX - b.minX) / 2;
    const double cy = b.minY + (b.maxY - b.minY) / 2;
    const double rad = degrees / 180.0 * 3.14159265359;
    QVector<QPointF> turned;
    turned.reserve(points.size());
    for (const QPointF& p : points) {
        const double dx = p.x() - cx;
        const double dy = p.y() - cy;
        // Each point is put into polar form about the centre, and the angle is increased; with y
        // pointing down this turns the point clockwise on screen. Example: centre (15, 15), point
        // (30, 15), 90 degrees gives r 15 and phi 0, so after snapping the point lands at (15,
        // 30).
        const double r = std::sqrt(dx * dx + dy * dy);
        const double phi = angleOf(dx, dy);
        turned.append(
            QPointF(snapNoise(cx + r * std::cos(phi + rad)), snapNoise(cy + r * std::sin(phi + rad))));
    }
    // Turning can take points below zero, so the result is shifted back to start at (0, 0).
    return normalisePoints(turned);
}

QVector<QPointF> mirrorPoints(const QVector<QPointF>& points, bool vertical)
{
    const IntBounds b = integerBounds(points);
    QVector<QPointF> flipped;
    flipped.reserve(points.size());
    if (vertical) {
        // The expression reduces to 2 * minY - y, which reflects about the top edge; normalising
        // then brings the points back: y 0, 10, 30 become 0, -10, -30, then 30, 20, 0.
        const int t = (b.maxY - b.minY) / 2;
        for (const QPointF& p : points)
            flipped.append(QPointF(p.x(), b.minY + t - (p.y() - b.minY + t)));
    } else {
        // The same reflection about the left edge, 2 * minX - x.
        const int t = (b.maxX - b.minX) / 2;
        for (const QPointF& p : points)
            flipped.append(QPointF(b.minX + t - (p.x() - b.minX + t), p.y()));
    }
    return normalisePoints(flipped);
}

} // namespace CanvasGeometry
