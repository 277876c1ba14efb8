#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

// Looks at the fonts and bitmaps behind handles in a record (the drawing layer's font
// record cannot share a translation unit with the program model's).
namespace ResourceProbe {
QString fontFace(std::uint32_t font);
std::int32_t fontHeight(std::uint32_t font);
QImage bitmapImage(std::uint32_t bitmap);
std::uint32_t makeBitmap(const QImage& image);
} // namespace ResourceProbe
