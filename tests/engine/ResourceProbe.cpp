/*
 * Reads fonts and bitmaps back through their handles in DrawingObjects, falling back to an empty
 * face, a zero height, a null image or a null pointer when a handle resolves to nothing;
 * makeBitmap goes the other way and hands a new Surface over for a fresh handle.
 */
#include "ResourceProbe.h"

#include "DrawingObjects.h"
#include "Surface.h"

namespace ResourceProbe {

QString fontFace(std::uint32_t font)
{
    const std::optional<LogFont> logFont = DrawingObjects::logFontOf(font);
    return logFont ? logFont->face() : QString();
}

std::int32_t fontHeight(std::uint32_t font)
{
    const std::optional<LogFont> logFont = DrawingObjects::logFontOf(font);
    return logFont ? logFont->lfHeight : 0;
}

QImage bitmapImage(std::uint32_t bitmap)
{
    const std::shared_ptr<Surface> surface = DrawingObjects::bitmap(bitmap);
    // A deep copy, so a test cannot change the bitmap's own pixels.
    return surface ? surface->image().copy() : QImage();
}

const void* bitmapPixels(std::uint32_t bitmap)
{
    const std::shared_ptr<const Surface> surface = DrawingObjects::bitmap(bitmap);
    return surface ? surface->image().constBits() : nullptr;
}

std::uint32_t makeBitmap(const QImage& image)
{
    return DrawingObjects::adoptBitmap(std::make_shared<Surface>(image));
}

} // namespace ResourceProbe
