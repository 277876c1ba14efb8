#include "ItemResources.h"

#include "DrawingObjects.h"
#include "Surface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace ItemResources {

std::uint32_t loadPictureOverBlack(const QString& path)
{
    if (path.isEmpty())
        return kNoHandle;
    QImage picture;
    if (!picture.load(path) || picture.isNull())
        return kNoHandle;
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    return DrawingObjects::adoptBitmap(std::make_shared<Surface>(opaque));
}

void release(std::uint32_t object)
{
    DrawingObjects::deleteObject(object);
}

} // namespace ItemResources
