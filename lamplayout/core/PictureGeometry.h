#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// The geometry of a background picture item: its own rectangle centred on its position, the
// selection frame with its three handles, and the resize and rotate steps of a drag. Item
// coordinates, the item's centre at (0, 0). Pure functions; any thread.
namespace PictureGeometry {

constexpr int kHandleInterval = 20; // between the picture's edge and the selection frame
constexpr int kHandleRadius = 12;

enum class Handle
{
    None,
    Move,
    Close,
    Rotate,
    Resize
};

// (-width / 2, -height / 2, width, height), halves by integer division.
QRectF ownRect(const QSize& size);
// The selection frame: the own rectangle grown by the handle interval.
QRectF frameRect(const QSize& size);
// What the item covers: the own rectangle, grown by interval and radius while selected.
QRectF boundingRect(const QSize& size, bool selected);

// What a press at `point` grabs: the picture (move), else a handle within its radius of the
// frame's corner (close top-right, rotate bottom-left, resize bottom-right when resizable).
Handle handleAt(const QPointF& point, const QSize& size, bool resizable);

// The size a resize drag to `point` gives; `current` when either side would be below 10.
QSize resizedTo(const QPointF& point, const QSize& current, bool keepRatio, double ratio);

// The angle in degrees from `press` to `current` about the centre, negative when the cross
// product of the two is negative; 0 when either is the centre itself.
double rotationStep(const QPointF& press, const QPointF& current);
// `degrees` brought back into [0, 360) by one addition or subtraction of 360.
double wrapDegrees(double degrees);

} // namespace PictureGeometry
