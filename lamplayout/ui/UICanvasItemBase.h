#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QVariant>

// An editable canvas item: a rectangle centred on its position with, while selected, a dashed
// frame and three handles (close top-right, rotate bottom-left, resize bottom-right). The item
// moves, resizes and rotates itself by the mouse. Owned by the scene; GUI thread only.
class UICanvasItemBase : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum DragMode
    {
        None = 0,
        Move = 1,
        Resize = 2,
        Rotate = 3
    };

    explicit UICanvasItemBase(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Hooks for items built on this one; all do nothing here.
    virtual void onPositionChanged() {}
    virtual QJsonObject exportJson() const { return QJsonObject(); }
    virtual void takeObject(QObject*) {}

    QSize itemSize() const { return m_size; }
    void setItemSize(const QSize& size);
    double rotation() const { return m_dRotation; }
    int dragMode() const { return m_nDragMode; }
    bool resizable() const { return m_bResizable; }
    bool keepRatio() const { return m_bKeepRatio; }
    double ratio() const { return m_dRatio; }
    void setResizable(bool b);
    void setKeepRatio(bool b) { m_bKeepRatio = b; }
    void setRatio(double r) { m_dRatio = r; }

signals:
    // The close handle was pressed.
    void delBkPicTigger(); // bound name: connected by this spelling

public slots:
    void onXPostionAttributeValueChanged(const QVariant& value); // bound names (X, Y, Z), spelt so
    void onYPostionAttributeValueChanged(const QVariant& value);
    void onZPostionAttributeValueChanged(const QVariant& value);
    void onWidthAttributeValueChanged(const QVariant& value);
    void onHeightAttributeValueChanged(const QVariant& value);
    void onRotateAttributeValueChanged(const QVariant& value);

protected:
    // The content inside the own rectangle; nothing here.
    virtual void customPaint(QPainter* painter);
    // The steps of a drag, with the mouse's current scene and item positions.
    virtual void mouseMoveMoveOperator(const QPointF& scenePos, const QPointF& itemPos);
    virtual void mouseMoveResizeOperator(const QPointF& scenePos, const QPointF& itemPos);
    virtual void mouseMoveRotateOperator(const QPointF& scenePos, const QPointF& itemPos);
    // Called on release after a move, a resize or a rotation; nothing here.
    virtual void mouseReleaseMoveOperator() {}
    virtual void mouseReleaseResizeOperator() {}
    virtual void mouseReleaseRotateOperator() {}

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    void applyRotation(double degrees);

private:
    QPixmap m_closeIcon;
    QPixmap m_resizeIcon;
    QPixmap m_rotateIcon;
    bool m_bResizable = true;
    bool m_bKeepRatio = true;
    double m_dRatio = 1.0;
    QSize m_size{100, 100};
    int m_nDragMode = None;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    QPointF m_startPos;
    double m_dRotation = 0;
    QColor m_frameColour{255, 0, 0};
    int m_frameWidth = 1;
    QColor m_handleColour{200, 100, 100};
};
