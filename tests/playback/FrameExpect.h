#pragma once

#include "CoordinatePicture.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// What a test expects a frame of a text effect to show, over a CoordinatePicture: each
// pixel either shows the picture pixel it should or is the background. Shapes are told by
// the centre of each pixel; a centre on an outline may go either way.
namespace FrameExpect {

// A polygon, or the ellipse inscribed in a box (left, top, right, bottom; corners in any order).
struct Shape
{
    std::vector<QPointF> polygon;
    QRect box; // used when polygon is empty: QRect(QPoint(left, top), QPoint(right, bottom))
    // Set by polygon(): the polygon's bounds and a margin past the outline's tolerance. A
    // point beyond them lies outside, which sideOf then tells without the edges' distances
    // (most of a frame's pixels, each told in unoptimised test code under the sanitizers).
    std::optional<QRectF> bounds;
};

Shape polygon(std::vector<QPointF> points);
Shape ellipse(int left, int top, int right, int bottom);

enum class Side
{
    Inside,
    Outside,
    Edge, // the centre lies on the outline: either answer is sound
};
Side sideOf(const Shape& shape, const QPointF& p);

struct Expect
{
    enum class Kind
    {
        Rects,  // the union of `rects` shows the picture moved by `offset`
        Scaled, // `rect` shows the whole W x H picture scaled into it, nearest pixel
        Shape,  // inside `outer` (the whole area when it is empty) and outside `inner`: the picture in place
    };
    Kind kind = Kind::Rects;
    std::vector<QRect> rects;
    QPoint offset;
    QRect rect;
    Shape outer;
    Shape inner;
};

Expect moved(const QRect& visible, const QPoint& offset);
Expect inPlace(std::vector<QRect> rects);
Expect whole(const QSize& size);
Expect nothing();
Expect scaled(const QRect& rect);
Expect inside(const Shape& shape);
// The picture outside `inner` (and inside `outer`): what the out-to-in shapes leave.
Expect outside(const Shape& inner, const Shape& outer = {});

::testing::AssertionResult frameShows(const QImage& frame, const Expect& expect);

} // namespace FrameExpect
