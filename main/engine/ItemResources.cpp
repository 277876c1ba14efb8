#include "ItemResources.h"

#include "DrawingObjects.h"
#include "Surface.h"

#include <QImage>

#include <algorithm>
#include <utility>

namespace ItemResources {

namespace {

// Rows converted at a time where a picture's format is not 32-bit.
constexpr int kBandBytes = 64 * 1024;

QRgb opaque(QRgb premultiplied)
{
    return premultiplied | 0xFF000000u;
}

// The picture over opaque black (a premultiplied colour over black is the colour itself), in
// the picture's own memory where it has 32-bit pixels, and a band of rows at a time on this
// thread otherwise: Qt hands the conversion of a whole large picture to its global thread
// pool, which the user interface's background jobs share.
QImage overBlack(QImage picture)
{
    const QImage::Format format = picture.format();
    if (format == QImage::Format_RGB32)
        return picture;
    if (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied) {
        const bool straight = format == QImage::Format_ARGB32;
        for (int y = 0; y < picture.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                row[x] = opaque(straight ? qPremultiply(row[x]) : row[x]);
        }
        picture.reinterpretAsFormat(QImage::Format_RGB32);
        return picture;
    }
    QImage result(picture.size(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    const QImage::Format step =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const int band = std::max(1, kBandBytes / int(result.bytesPerLine()));
    for (int top = 0; top < picture.height(); top += band) {
        const int rows = std::min(band, picture.height() - top);
        const QImage part = picture.copy(0, top, picture.width(), rows).convertToFormat(step);
        for (int r = 0; r < rows; ++r) {
            const QRgb* from = reinterpret_cast<const QRgb*>(part.constScanLine(r));
            QRgb* to = reinterpret_cast<QRgb*>(result.scanLine(top + r));
            for (int x = 0; x < picture.width(); ++x)
                to[x] = opaque(from[x]);
        }
    }
    return result;
}

// A window's bitmap of a shared picture: its surface shares the decoded memory (a window
// only reads its picture) and keeps the picture held while the bitmap lives.
struct SharedPictureSurface
{
    std::shared_ptr<const PictureCache::Held> held;
    Surface surface;
};

} // namespace

PictureCache& playedPictures()
{
    static PictureCache pictures(overBlack);
    return pictures;
}

PictureCache::Picture pictureOverBlack(const QString& path)
{
    if (path.isEmpty())
        return PictureCache::Picture();
    return playedPictures().load(path);
}

std::uint32_t loadPictureOverBlack(const QString& path, QString* note)
{
    const PictureCache::Picture picture = pictureOverBlack(path);
    if (note)
        *note = picture.note;
    return bitmapSharing(picture);
}

std::uint32_t bitmapSharing(const PictureCache::Picture& picture)
{
    if (!picture.held)
        return kNoHandle;
    auto shared =
        std::make_shared<SharedPictureSurface>(SharedPictureSurface{picture.held, Surface(picture.image())});
    return DrawingObjects::adoptBitmap(std::shared_ptr<Surface>(shared, &shared->surface));
}

void release(std::uint32_t object)
{
    DrawingObjects::deleteObject(object);
}

} // namespace ItemResources
