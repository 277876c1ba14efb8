/*
 * A preview view that scales the whole scene rectangle to fit its viewport, refitting after each
 * resize. Every press emits its scene position before Qt's handling, so other code can react to
 * clicks here.
 */
#include "myGraphicsViewPrev.h"

#include "ViewZoom.h"

#include <QMouseEvent>

myGraphicsViewPrev::myGraphicsViewPrev(QWidget* parent) : QGraphicsView(parent)
{
    setRenderHint(QPainter::Antialiasing, true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    centerOn(0, 0);
}

void myGraphicsViewPrev::mousePressEvent(QMouseEvent* event)
{
    emit sendPressPosition(mapToScene(event->pos()));
    QGraphicsView::mousePressEvent(event);
}

void myGraphicsViewPrev::refit()
{
    const QRectF area = scene() ? scene()->sceneRect() : QRectF();
    // Without a scene an empty rectangle is passed, and ViewZoom alone decides the scale.
    const double s = ViewZoom::previewScale(viewport()->size(), area);
    setTransform(QTransform::fromScale(s, s));
}

void myGraphicsViewPrev::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // Refits after the base handler, once the viewport has taken its new size.
    refit();
}
