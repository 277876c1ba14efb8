#include "FrameExpect.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace FrameExpect {

namespace {

using CoordinatePicture::kBack;

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = length2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

} // namespace

Side sideOf(const Shape& shape, const QPointF& p)
{
    if (!shape.polygon.empty()) {
        const std::vector<QPointF>& v = shape.polygon;
        bool inside = false;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            if (distanceToSegment(p, v[j], v[i]) < 1e-9)
                return Side::Edge;
            if ((v[i].y() > p.y()) != (v[j].y() > p.y()) &&
                p.x() < v[j].x() + (p.y() - v[j].y()) * (v[i].x() - v[j].x()) / (v[i].y() - v[j].y()))
                inside = !inside;
        }
        return inside ? Side::Inside : Side::Outside;
    }
    const double left = std::min(shape.box.left(), shape.box.right());
    const double right = std::max(shape.box.left(), shape.box.right());
    const double top = std::min(shape.box.top(), shape.box.bottom());
    const double bottom = std::max(shape.box.top(), shape.box.bottom());
    if (right - left <= 0 || bottom - top <= 0)
        return Side::Outside;
    const double dx = (p.x() - (left + right) / 2) / ((right - left) / 2);
    const double dy = (p.y() - (top + bottom) / 2) / ((bottom - top) / 2);
    const double v = dx * dx + dy * dy;
    if (std::abs(v - 1) < 1e-9)
        return Side::Edge;
    return v < 1 ? Side::Inside : Side::Outside;
}

Shape polygon(std::vector<QPointF> points)
{
    return Shape{std::move(points), {}};
}

Shape ellipse(int left, int top, int right, int bottom)
{
    return Shape{{}, QRect(QPoint(left, top), QPoint(right, bottom))};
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
                const bool wholeArea = expect.outer.polygon.empty() && expect.outer.box.isNull();
                const Side out = wholeArea ? Side::Inside : sideOf(expect.outer, centre);
                const bool noInner = expect.inner.polygon.empty() && expect.inner.box.isNull();
                const Side in = noInner ? Side::Outside : sideOf(expect.inner, centre);
                if (out == Side::Edge || in == Side::Edge)
                    continue;
                if (out == Side::Inside && in == Side::Outside)
                    wanted = QPoint(x, y);
                break;
            }
            }
            const QRgb pixel = frame.pixel(x, y);
            if (wanted && CoordinatePicture::decode(pixel) != wanted)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") should show picture (" << wanted->x() << ", "
                       << wanted->y() << "), has 0x" << std::hex << pixel;
            if (!wanted && colourRefFromPixel(pixel) != kBack)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y
                                                     << ") should be background, has 0x" << std::hex << pixel;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace FrameExpect
