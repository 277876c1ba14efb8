/*
 * Geometry of a picture item centred on its own origin: its rectangle, a handle frame around it,
 * hit tests on the frame's corners, a size from a dragged corner point and a signed rotation in
 * degrees between two drag points.
 */
#include "PictureGeometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace PictureGeometry {

QRectF ownRect(const QSize& size)
{
    // Integer halves: a width of 101 spans -50 to 51.
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

QRectF frameRect(const QSize& size)
{
    const QRectF own = ownRect(size);
    return own.adjusted(-kHandleInterval, -kHandleInterval, kHandleInterval, kHandleInterval);
}

QRectF boundingRect(const QSize& size, bool selected)
{
    const QRectF own = ownRect(size);
    if (!selected)
        return own;
    // The handles are circles centred on the frame's corners, so growing by interval plus radius
    // takes them in.
    const int grow = kHandleInterval + kHandleRadius;
    return own.adjusted(-grow, -grow, grow, grow);
}

Handle handleAt(const QPointF& point, const QSize& size, bool resizable)
{
    // A point inside the picture always moves it; only outside it are corners tested, close before
    // rotate before resize.
    if (ownRect(size).contains(point))
        return Handle::Move;
    const QRectF frame = frameRect(size);
    const auto near = [&point](const QPointF& corner) {
        return QLineF(point, corner).length() <= kHandleRadius;
    };
    if (near(frame.topRight()))
        return Handle::Close;
    if (near(frame.bottomLeft()))
        return Handle::Rotate;
    if (resizable && near(frame.bottomRight()))
        return Handle::Resize;
    return Handle::None;
}

QSize resizedTo(const QPointF& point, const QSize& current, bool keepRatio, double ratio)
{
    const double margin = kHandleInterval + kHandleRadius;
    // The point stands at the frame's corner, so twice its distance from the centre, less the
    // margin, is the width.
    const double w = 2 * std::fabs(point.x()) - margin;
    const double h = keepRatio && ratio > 0 ? w / ratio : 2 * std::fabs(point.y()) - margin;
    // A size under 10 on either side keeps the current size.
    if (w < 10 || h < 10)
        return current;
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

double rotationStep(const QPointF& press, const QPointF& current)
{
    const double pressLength = std::hypot(press.x(), press.y());
    const double currentLength = std::hypot(current.x(), current.y());
    if (pressLength == 0 || currentLength == 0)
        return 0;
    const QPointF a = press / pressLength;
    const QPointF b = current / currentLength;
    // Clamped so that rounding just past 1 cannot leave acos undefined.
    const double dot = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
    double degrees = std::acos(dot) / 0.017453292519943278;
    if (std::isnan(degrees))
        return 0;
    // The cross product's sign gives the direction: press (1, 0) to current (0, 1) gives +90.
    if (a.x() * b.y() - a.y() * b.x() < 0)
        degrees = -degrees;
    return degrees;
}

double wrapDegrees(double degrees)
{
    // Only one turn is added or removed: 370 gives 10 and -30 gives 330.
    if (degrees >= 360)
        return degrees - 360;
    if (degrees < 0)
        return degrees + 360;
    return degrees;
}

} // namespace PictureGeometry
