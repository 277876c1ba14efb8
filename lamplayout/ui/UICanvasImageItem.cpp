/*
 * Shows a loaded picture on the canvas. setImage asks PictureFile to load it, and only on success
 * replaces the pixmap, takes the stored size and locks the aspect ratio for resizing. customPaint
 * stretches the pixmap into the rectangle that PictureGeometry gives for the current size.
 */
#include "UICanvasImageItem.h"

#include "PictureFile.h"
#include "PictureGeometry.h"

#include <QPainter>

UICanvasImageItem::UICanvasImageItem(QGraphicsItem* parent) : UICanvasItemBase(parent) {}

bool UICanvasImageItem::setImage(const QString& path, QString* error)
{
    const PictureFile::Picture picture = PictureFile::load(path);
    if (picture.image.isNull()) {
        if (error)
            *error = picture.error;
        return false;
    }
    // Only reached on success, so a failed load leaves the old pixmap and size in place.
    m_picture = QPixmap::fromImage(picture.image);
    // A picture decoded at half size keeps the size it has on the canvas.
    const QSize stored = picture.plan.stored;
    setItemSize(stored);
    setResizable(true);
    setKeepRatio(true);
    // The ratio is width over height, e.g. 800×600 stored gives 1.333, which resizing keeps.
    setRatio(static_cast<double>(stored.width()) / stored.height());
    update();
    return true;
}

void UICanvasImageItem::onAttributeValueChanged(const QVariant& value)
{
    // Any error text is dropped here; a failed load simply leaves the item as it was.
    setImage(value.toString());
}

void UICanvasImageItem::customPaint(QPainter* painter)
{
    const QRectF own = PictureGeometry::ownRect(itemSize());
    painter->drawPixmap(own.toRect(), m_picture);
}
