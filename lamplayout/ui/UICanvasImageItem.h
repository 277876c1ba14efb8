#pragma once

#include "UICanvasItemBase.h"

#include <QPixmap>
#include <QString>

// A background picture under the lamps: the editable canvas item drawing a picture scaled
// into its rectangle. Owned by the scene; GUI thread only.
class UICanvasImageItem : public UICanvasItemBase
{
    Q_OBJECT

public:
    explicit UICanvasImageItem(QGraphicsItem* parent = nullptr);

    // Loads the picture, measured before it is decoded (only a regular file, and no more
    // pixels than an output may need; a larger one within its bound decodes at half size and
    // is drawn scaled up). A readable one gives the item its stored size and keeps its ratio
    // when resized. An unreadable or refused file leaves the picture and the size as they
    // were; false, with the reason naming the file in `error`.
    bool setImage(const QString& path, QString* error = nullptr);
    const QPixmap& picture() const { return m_picture; }

public slots:
    void onAttributeValueChanged(const QVariant& value);

protected:
    void customPaint(QPainter* painter) override;

private:
    QPixmap m_picture;
};
