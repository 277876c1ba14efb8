/*
 * Describes what a frame of a text effect should show and checks a presented frame against it
 * pixel by pixel. The factory functions each fill one kind of Expect. frameShows works out, for
 * every pixel, which picture coordinate it should show, or none. It then compares the pixel with
 * CoordinatePicture::decode, or with the background colour kBack. sideOf places a pixel centre
 * against a polygon, using an even-odd crossing test with an edge tolerance, or against the
 * ellipse inscribed in a box. The first mismatching pixel ends the check.
 */
#include "FrameExpect.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace FrameExpect {

namespace {

using CoordinatePicture::kBack;

// Written on plain numbers, each coordinate read once: the test code is unoptimised under
// the sanitizers, where each point operation is a call, for every edge of every pixel.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // t is the projection of p onto the line through a and b, as a fraction of the segment; a
    // zero-length segment gives t = 0, so the distance is measured to a.
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    // Clamping t to [0, 1] keeps the nearest point on the segment, so beyond an end the distance
    // is to that endpoint.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double qx = ax + t * dx - px;
    const double qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

} // namespace

Side sideOf(const Shape& shape, const QPointF& p)
{
    if (!shape.polygon.empty()) {
        // Beyond the bounds a ray from the point crosses the outline an even number of times,
        // or not at all, and every edge is farther than the tolerance.
        if (shape.bounds && !shape.bounds->contains(p))
            return Side::Outside;
        const std::vector<QPointF>& v = shape.polygon;
        const double px = p.x();
        const double py = p.y();
        bool inside = false;
        // Starting from the last vertex makes the first edge of the loop the one that closes the
        // polygon, from the last vertex back to the first.
        double xj = v.back().x();
        double yj = v.back().y();
        for (const QPointF& vertex : v) {
            const double xi = vertex.x();
            const double yi = vertex.y();
            // The tolerance test comes before the crossing test, so a centre on any edge answers
            // Edge whatever the crossing parity so far.
            if (distanceToSegment(px, py, xj, yj, xi, yi) < 1e-9)
                return Side::Edge;
            // The edge counts only when it straddles the horizontal through py, with one end
            // strictly above. Then yi != yj, so the division is defined. The crossing must lie to
            // the right of px.
            if ((yi > py) != (yj > py) && px < xj + (py - yj) * (xi - xj) / (yi - yj))
                inside = !inside;
            xj = xi;
            yj = yi;
        }
        return inside ? Side::Inside : Side::Outside;
    }
    // Normalising the corners lets the box be given in any order.
    const double left = std::min(shape.box.left(), shape.box.right());
    const double right = std::max(shape.box.left(), shape.box.right());
    const double top = std::min(shape.box.top(), shape.box.bottom());
    const double bottom = std::max(shape.box.top(), shape.box.bottom());
    // A box of zero width or height has no interior, so every point is outside.
    if (right - left <= 0 || bottom - top <= 0)
        return Side::Outside;
    // The point is scaled onto a unit circle, where v is 1 on the outline. For a box from (0, 0)
    // to (10, 10), the centre is 5 with semi-axes of 5. So (10, 5) gives dx = 1, dy = 0 and v = 1,
    // which is Edge.
    const double dx = (p.x() - (left + right) / 2) / ((right - left) / 2);
    const double dy = (p.y() - (top + bottom) / 2) / ((bottom - top) / 2);
    const double v = dx * dx + dy * dy;
    if (std::abs(v - 1) < 1e-9)
        return Side::Edge;
    return v < 1 ? Side::Inside : Side::Outside;
}

Shape polygon(std::vector<QPointF> points)
{
    std::optional<QRectF> bounds;
    if (!points.empty()) {
        // The extremes are seeded from the first point, so an empty list leaves bounds unset.
        double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (const QPointF& q : points) {
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            top = std::min(top, q.y());
            bottom = std::max(bottom, q.y());
        }
        constexpr double kMargin = 1e-6; // well past the outline's tolerance in sideOf
        bounds = QRectF(QPointF(left - kMargin, top - kMargin), QPointF(right + kMargin, bottom + kMargin));
    }
    // The box stays a null QRect, so sideOf goes by the polygon.
    return Shape{std::move(points), {}, bounds};
}

Shape ellipse(int left, int top, int right, int bottom)
{
    // The polygon is left empty and bounds unset, so sideOf takes the ellipse branch.
    return Shape{{}, QRect(QPoint(left, top), QPoint(right, bottom)), {}};
}

Expect moved(const QRect& visible, const QPoint& offset)
{
    return {Expect::Kind::Rects, {visible}, offset, {}, {}, {}};
}
Expect inPlace(std::vector<QRect> rects)
{
    return {Expect::Kind::Rects, std::move(rects), {}, {}, {}, {}};
}
Expect whole(const QSize& size)
{
    return inPlace({QRect(QPoint(0, 0), size)});
}
Expect nothing()
{
    return inPlace({});
}
Expect scaled(const QRect& rect)
{
    return {Expect::Kind::Scaled, {}, {}, rect, {}, {}};
}
Expect inside(const Shape& shape)
{
    return {Expect::Kind::Shape, {}, {}, {}, shape, {}};
}
// The picture outside `inner` (and inside `outer`): what the out-to-in shapes leave.
Expect outside(const Shape& inner, const Shape& outer)
{
    // With the default outer, a Shape{}, frameShows treats the outer as the whole frame.
    return {Expect::Kind::Shape, {}, {}, {}, outer, inner};
}

::testing::AssertionResult frameShows(const QImage& frame, const Expect& expect)
{
    if (frame.isNull())
        return ::testing::AssertionFailure() << "no frame was presented";
    const int W = frame.width();
    const int H = frame.height();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::optional<QPoint> wanted;
            switch (expect.kind) {
            case Expect::Kind::Rects:
                // Every rect is tried, and each containing one sets the same value, so overlaps
                // are harmless.
                for (const QRect& r : expect.rects)
                    if (r.contains(x, y))
                        wanted = QPoint(x, y) - expect.offset;
                break;
            case Expect::Kind::Scaled:
                if (expect.rect.contains(x, y))
                    wanted = QPoint((2 * (x - expect.rect.x()) + 1) * W / (2 * expect.rect.width()),
                                    (2 * (y - expect.rect.y()) + 1) * H / (2 * expect.rect.height()));
                break;
            case Expect::Kind::Shape: {
                const QPointF centre(x + 0.5, y + 0.5);
                // A shape with an empty polygon and a null box is a default Shape and stands for
                // the whole frame.
                const bool wholeArea = expect.outer.polygon.empty() && expect.outer.box.isNull();
                const Side out = wholeArea ? Side::Inside : sideOf(expect.outer, centre);
                const bool noInner = expect.inner.polygon.empty() && expect.inner.box.isNull();
                const Side in = noInner ? Side::Outside : sideOf(expect.inner, centre);
                // A centre on either outline may show anything, so the pixel is skipped with
                // neither check.
                if (out == Side::Edge || in == Side::Edge)
                    continue;
                if (out == Side::Inside && in == Side::Outside)
                    wanted = QPoint(x, y);
                break;
            }
            }
            const QRgb pixel = frame.pixel(x, y);
            // A wanted pixel must decode to exactly that picture coordinate.
            if (wanted && CoordinatePicture::decode(pixel) != wanted)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") should show picture (" << wanted->x() << ", "
                       << wanted->y() << "), has 0x" << std::hex << pixel;
            // Any pixel with no wanted coordinate must be the background colour.
            if (!wanted && colourRefFromPixel(pixel) != kBack)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y
                                                     << ") should be background, has 0x" << std::hex << pixel;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace FrameExpect
