/*
 * Reads and counts pixels of 32-bit pictures by colour alone: each function walks the raw scan
 * lines and clears the alpha byte with RGB_MASK before any comparison, and the two counts first
 * clip the asked area to the picture (or to both pictures) so every index they touch lies inside.
 */
#include "BenchPixels.h"

namespace BenchPixels {

namespace {

// The scan line is read as QRgb values, so the picture must hold 32-bit pixels and y must lie
// within it.
const QRgb* row(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

} // namespace

QRgb colourAt(const QImage& image, int x, int y)
{
    return row(image, y)[x] & RGB_MASK;
}

qint64 differingFrom(const QImage& image, const QRect& area, QRgb background)
{
    // An area wholly outside the picture clips to an empty rect whose bottom is above its top, so
    // the loops run zero times and 0 is returned.
    const QRect within = area & image.rect();
    const QRgb colour = background & RGB_MASK;
    qint64 differing = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const QRgb* pixels = row(image, y);
        for (int x = within.left(); x <= within.right(); ++x)
            differing += (pixels[x] & RGB_MASK) != colour ? 1 : 0;
    }
    return differing;
}

qint64 differingBetween(const QImage& image, const QImage& other, const QRect& area)
{
    // Clipped to both pictures, so pictures of different sizes are compared only where they
    // overlap.
    const QRect within = area & image.rect() & other.rect();
    qint64 differing = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const QRgb* pixels = row(image, y);
        const QRgb* others = row(other, y);
        for (int x = within.left(); x <= within.right(); ++x)
            differing += (pixels[x] & RGB_MASK) != (others[x] & RGB_MASK) ? 1 : 0;
    }
    return differing;
}

} // namespace BenchPixels
