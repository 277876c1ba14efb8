#pragma once

#include "Colour.h"
#include "WindowAttribute.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>

// A picture whose every pixel names its own position (x and y below 255), so that a frame
// shows where each of its pixels came from: moved content reveals its offset, revealed
// content its uncovered part.
namespace CoordinatePicture {

constexpr COLORREF kBack = 0x000000; // never a picture pixel: every picture pixel has blue 0x80

COLORREF colourAt(int x, int y);
// A new bitmap of `width` by `height` (the caller owns the handle).
HBITMAP make(int width, int height);
// The picture position a frame pixel shows, or none for another colour.
std::optional<QPoint> decode(QRgb pixel);

// Every pixel of `frame` inside `visible` shows the picture position (x, y) - `offset`,
// and every other pixel is the background.
::testing::AssertionResult shows(const QImage& frame, const QRect& visible, const QPoint& offset);

} // namespace CoordinatePicture
