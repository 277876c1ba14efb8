/*
 * Base for editable canvas items. paint draws the subclass content through customPaint and, only
 * while the item is selected, adds the dashed frame and the handles. A press picks a handle with
 * PictureGeometry::handleAt and records the drag mode and the press positions. Each move goes to
 * the virtual operator for that mode, and a release calls the matching hook and clears the mode.
 * All rectangles, hit tests, resizing and rotation steps come from PictureGeometry, so the drawn
 * handles and the hit test agree. The attribute slots let outside editors set position, depth and
 * rotation.
 */
#include "UICanvasItemBase.h"

#include "PictureGeometry.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QTransform>

namespace {

enum class Icon
{
    Close = 0,
    Resize = 1,
    Rotate = 2
};

// The handle icons, read from the program's resources once and shared by every item.
const QImage& sharedIcon(Icon icon)
{
    // A function-local static, so the three images are loaded on the first call only. Their order
    // must match the enum values 0, 1 and 2.
    static const QImage images[] = {QImage(QStringLiteral(":/Image/geom/close.png")),
                                    QImage(QStringLiteral(":/Image/geom/resize.png")),
                                    QImage(QStringLiteral(":/Image/geom/rotate.png"))};
    return images[static_cast<int>(icon)];
}

// Draws a filled circle of radius kHandleRadius centred on the corner. The icon is scaled into a
// square of side kHandleRadius centred on the same point, i.e. half the circle's diameter.
void drawHandle(QPainter* painter, const QPointF& corner, const QPixmap& icon)
{
    using PictureGeometry::kHandleRadius;
    painter->drawEllipse(corner, kHandleRadius, kHandleRadius);
    // A missing or unreadable resource gives a null pixmap; then only the circle is drawn.
    if (!icon.isNull()) {
        const QRectF square(corner.x() - kHandleRadius / 2.0, corner.y() - kHandleRadius / 2.0, kHandleRadius,
                            kHandleRadius);
        painter->drawPixmap(square, icon, QRectF(icon.rect()));
    }
}

} // namespace

// Each item converts the shared images into its own pixmaps once, at construction.
UICanvasItemBase::UICanvasItemBase(QGraphicsItem* parent)
    : QGraphicsItem(parent), m_closeIcon(QPixmap::fromImage(sharedIcon(Icon::Close))),
      m_resizeIcon(QPixmap::fromImage(sharedIcon(Icon::Resize))),
      m_rotateIcon(QPixmap::fromImage(sharedIcon(Icon::Rotate)))
{
    setPos(0, 0);
    // ItemIsMovable is not set because moving is done by mouseMoveMoveOperator. Selection drives
    // the frame, the handles and the bounding rectangle.
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
}

QRectF UICanvasItemBase::boundingRect() const
{
    // The rectangle grows while the item is selected so that it covers the handles; itemChange
    // announces that change.
    return PictureGeometry::boundingRect(m_size, isSelected());
}

QPainterPath UICanvasItemBase::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void UICanvasItemBase::setItemSize(const QSize& size)
{
    // Must run before m_size changes, because boundingRect is derived from it and the scene's
    // index would otherwise keep the old area.
    prepareGeometryChange();
    m_size = size;
    update();
}

void UICanvasItemBase::setResizable(bool b)
{
    m_bResizable = b;
    update();
}

void UICanvasItemBase::customPaint(QPainter*) {}

void UICanvasItemBase::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    customPaint(painter);
    // Unselected items draw only their content.
    if (!isSelected())
        return;
    const QRectF frame = PictureGeometry::frameRect(m_size);
    painter->setPen(QPen(m_frameColour, m_frameWidth, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_handleColour);
    drawHandle(painter, frame.topRight(), m_closeIcon);
    drawHandle(painter, frame.bottomLeft(), m_rotateIcon);
    if (m_bResizable)
        drawHandle(painter, frame.bottomRight(), m_resizeIcon);
}

void UICanvasItemBase::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    using PictureGeometry::Handle;
    const Handle handle = PictureGeometry::handleAt(event->pos(), m_size, m_bResizable);
    // Returns before the base handler: the press neither changes the selection nor starts a drag.
    if (handle == Handle::Close) {
        emit delBkPicTigger();
        return;
    }
    // Any other handle result leaves m_nDragMode as it was, which is None after each release.
    if (handle == Handle::Move)
        m_nDragMode = Move;
    else if (handle == Handle::Rotate)
        m_nDragMode = Rotate;
    else if (handle == Handle::Resize)
        m_nDragMode = Resize;
    // The item-local press point feeds the rotation step. The scene press point and the start
    // position feed moving, since item coordinates shift as the item moves.
    m_pressPos = event->pos();
    m_pressScenePos = event->scenePos();
    m_startPos = pos();
    QGraphicsItem::mousePressEvent(event);
}

void UICanvasItemBase::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    switch (m_nDragMode) {
    case Move:
        mouseMoveMoveOperator(event->scenePos(), event->pos());
        break;
    case Resize:
        mouseMoveResizeOperator(event->scenePos(), event->pos());
        break;
    case Rotate:
        mouseMoveRotateOperator(event->scenePos(), event->pos());
        break;
    default:
        break;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void UICanvasItemBase::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_nDragMode == Move)
        mouseReleaseMoveOperator();
    else if (m_nDragMode == Resize)
        mouseReleaseResizeOperator();
    else if (m_nDragMode == Rotate)
        mouseReleaseRotateOperator();
    // Cleared after the hook, so the hooks can still read dragMode().
    m_nDragMode = None;
    QGraphicsItem::mouseReleaseEvent(event);
}

void UICanvasItemBase::mouseMoveMoveOperator(const QPointF& scenePos, const QPointF&)
{
    // The new position is the start plus the scene distance dragged. E.g. start (10,10), press
    // (100,100), now (130,90) gives (40,0).
    setPos(scenePos - m_pressScenePos + m_startPos);
    onPositionChanged();
    update();
}

void UICanvasItemBase::mouseMoveResizeOperator(const QPointF&, const QPointF& itemPos)
{
    if (!m_bResizable)
        return;
    // The item-local mouse point sets the size, keeping m_dRatio when m_bKeepRatio is set. The
    // size is applied only when it differs, to avoid needless geometry changes.
    const QSize resized = PictureGeometry::resizedTo(itemPos, m_size, m_bKeepRatio, m_dRatio);
    if (resized != m_size)
        setItemSize(resized);
    update();
}

void UICanvasItemBase::mouseMoveRotateOperator(const QPointF&, const QPointF& itemPos)
{
    // Adds the step between the fixed press point and the current point onto the angle held, then
    // wraps the sum.
    applyRotation(
        PictureGeometry::wrapDegrees(m_dRotation + PictureGeometry::rotationStep(m_pressPos, itemPos)));
    update();
}

void UICanvasItemBase::applyRotation(double degrees)
{
    m_dRotation = degrees;
    // A fresh transform replaces any previous one, holding only the rotation about the item's
    // local origin.
    setTransform(QTransform().rotate(m_dRotation, Qt::ZAxis));
}

QVariant UICanvasItemBase::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The handles lie outside the picture: the covered area changes with the selection.
    if (change == ItemSelectedChange)
        prepareGeometryChange();
    return QGraphicsItem::itemChange(change, value);
}

void UICanvasItemBase::onXPostionAttributeValueChanged(const QVariant& value)
{
    // The X, Y and Z slots take the value as a double; a non-numeric variant gives 0.
    setX(value.toDouble());
}

void UICanvasItemBase::onYPostionAttributeValueChanged(const QVariant& value)
{
    setY(value.toDouble());
}

void UICanvasItemBase::onZPostionAttributeValueChanged(const QVariant& value)
{
    setZValue(value.toDouble());
}

void UICanvasItemBase::onWidthAttributeValueChanged(const QVariant&)
{
    // These take no size from the value. They only re-announce the geometry and repaint at the
    // current size.
    prepareGeometryChange();
    update();
}

void UICanvasItemBase::onHeightAttributeValueChanged(const QVariant&)
{
    prepareGeometryChange();
    update();
}

void UICanvasItemBase::onRotateAttributeValueChanged(const QVariant& value)
{
    // Set as given, without wrapping, unlike a mouse rotation.
    applyRotation(value.toDouble());
}
