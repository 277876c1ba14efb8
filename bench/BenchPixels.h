#pragma once

// Pixels of a picture that a case painted, for its check that the painting happened. The
// pictures are of 32-bit pixels (RGB32 or ARGB32, premultiplied or not); only the colour is
// compared, not the alpha.

#include <QImage>
#include <QRect>
#include <QRgb>

namespace BenchPixels {

// How many pixels of `area` (within the picture) are not `background`.
qint64 differingFrom(const QImage& image, const QRect& area, QRgb background);
// How many pixels of `area` (within both pictures) differ between the two.
qint64 differingBetween(const QImage& image, const QImage& other, const QRect& area);
// The colour of a pixel, without its alpha.
QRgb colourAt(const QImage& image, int x, int y);

} // namespace BenchPixels
