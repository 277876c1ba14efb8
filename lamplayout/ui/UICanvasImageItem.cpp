#include "UICanvasImageItem.h"

#include "PictureGeometry.h"

#include <QImage>
#include <QPainter>

UICanvasImageItem::UICanvasImageItem(QGraphicsItem* parent) : UICanvasItemBase(parent) {}

void UICanvasImageItem::setImage(const QString& path)
{
    m_picture = QPixmap::fromImage(QImage(path));
    if (!m_picture.isNull()) {
        setItemSize(m_picture.size());
        setResizable(true);
        setKeepRatio(true);
        setRatio(static_cast<double>(m_picture.width()) / m_picture.height());
    }
    update();
}

void UICanvasImageItem::onAttributeValueChanged(const QVariant& value)
{
    setImage(value.toString());
}

void UICanvasImageItem::customPaint(QPainter* painter)
{
    const QRectF own = PictureGeometry::ownRect(itemSize());
    painter->drawPixmap(own.toRect(), m_picture);
}
