#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

// Looks at the fonts and bitmaps behind the handles of a record.
namespace ResourceProbe {
QString fontFace(std::uint32_t font);
std::int32_t fontHeight(std::uint32_t font);
QImage bitmapImage(std::uint32_t bitmap);
// Where the bitmap's pixels are (null without one): two bitmaps that share a picture's
// memory give the same address.
const void* bitmapPixels(std::uint32_t bitmap);
std::uint32_t makeBitmap(const QImage& image);
} // namespace ResourceProbe
