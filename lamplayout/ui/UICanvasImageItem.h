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

    // Loads the picture; a readable one gives the item its size and keeps its ratio when
    // resized. An unreadable file leaves an empty picture and the size as it was.
    void setImage(const QString& path);
    const QPixmap& picture() const { return m_picture; }

public slots:
    void onAttributeValueChanged(const QVariant& value);

protected:
    void customPaint(QPainter* painter) override;

private:
    QPixmap m_picture;
};
