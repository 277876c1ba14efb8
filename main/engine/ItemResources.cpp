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

std::uint32_t CopyBitmap(std::uint32_t source)
{
    const std::shared_ptr<Surface> original = DrawingObjects::bitmap(source);
    if (!original || original->isNull())
        return kNoHandle;
    // QImage::copy detaches, so the copy keeps its pixels while the owner draws on.
    return DrawingObjects::adoptBitmap(std::make_shared<Surface>(original->image().copy()));
}

void release(std::uint32_t object)
{
    DrawingObjects::deleteObject(object);
}

} // namespace ItemResources
