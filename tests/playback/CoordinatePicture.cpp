/*
 * Builds a test picture whose pixel colours encode their own coordinates, and checks presented
 * frames against it. make fills a surface pixel by pixel with colourAt and hands it over as a
 * bitmap. decode reverses colourAt. shows decodes every frame pixel, matching those inside the
 * visible rectangle to their shifted source and the rest to the background.
 */
#include "CoordinatePicture.h"

#include "DrawingObjects.h"
#include "Surface.h"

namespace CoordinatePicture {

COLORREF colourAt(int x, int y)
{
    // The +1 keeps red and green nonzero so decode can tell a picture pixel from black. For
    // example, (3, 7) gives red 4, green 8 and blue 0x80. The uint8_t cast wraps, so x = 255 gives
    // red 0 and decodes as no position.
    return makeColourRef(std::uint8_t(x + 1), std::uint8_t(y + 1), 0x80);
}

HBITMAP make(int width, int height)
{
    auto surface = std::make_shared<Surface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface->setPixel(x, y, pixelFromColourRef(colourAt(x, y)));
    return DrawingObjects::adoptBitmap(surface);
}

std::optional<QPoint> decode(QRgb pixel)
{
    if (qBlue(pixel) != 0x80 || qRed(pixel) == 0 || qGreen(pixel) == 0)
        return std::nullopt;
    return QPoint(qRed(pixel) - 1, qGreen(pixel) - 1);
}

::testing::AssertionResult shows(const QImage& frame, const QRect& visible, const QPoint& offset)
{
    if (frame.isNull())
        return ::testing::AssertionFailure() << "no frame was presented";
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            const std::optional<QPoint> source = decode(pixel);
            if (visible.contains(x, y)) {
                // With offset (5, 0), frame pixel (12, 3) must decode to picture (7, 3). A pixel
                // that decodes to nothing never equals wanted, because an empty optional compares
                // unequal to any point.
                const QPoint wanted = QPoint(x, y) - offset;
                if (source != wanted)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") should show picture (" << wanted.x() << ", "
                           << wanted.y() << "), has 0x" << std::hex << pixel;
            } else if (colourRefFromPixel(pixel) != kBack) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y
                                                     << ") should be background, has 0x" << std::hex << pixel;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace CoordinatePicture
