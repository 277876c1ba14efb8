/*
 * The large editing view. The zoom lives in m_zoomFactor: ViewZoom computes each new value, and
 * applyZoom sets a pure scale and passes the factor to myScene. The middle button pans by
 * recentring. Left presses, left releases and every move are handed to the scene in scene
 * coordinates before Qt's own handling, which keeps rubber-band selection.
 */
#include "myGraphicsView.h"

#include "PelmarkLog.h"
#include "ViewZoom.h"
#include "myScene.h"

#include <QMouseEvent>
#include <QWheelEvent>

myGraphicsView::myGraphicsView(QWidget* parent) : QGraphicsView(parent), m_zoomFactor(ViewZoom::kInitialZoom)
{
    setRenderHint(QPainter::Antialiasing, false);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setDragMode(QGraphicsView::RubberBandDrag);
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAcceptDrops(true);
}

myScene* myGraphicsView::lampScene() const
{
    // Null when there is no scene or it is not a myScene; callers then skip the scene calls.
    return qobject_cast<myScene*>(scene());
}

void myGraphicsView::applyZoom()
{
    // Replaces the whole transform, so nothing but the scale survives.
    setTransform(QTransform::fromScale(m_zoomFactor, m_zoomFactor));
    if (myScene* s = lampScene())
        s->setZoomScale(m_zoomFactor);
}

void myGraphicsView::zoomIn()
{
    m_zoomFactor = ViewZoom::zoomIn(m_zoomFactor);
    applyZoom();
}

void myGraphicsView::zoomOut()
{
    m_zoomFactor = ViewZoom::zoomOut(m_zoomFactor);
    applyZoom();
}

void myGraphicsView::restoreZoom()
{
    m_zoomFactor = ViewZoom::kInitialZoom;
    applyZoom();
}

void myGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // Panning only: no rubber band, nothing for the scene.
        m_panning = 1;
        m_lastMousePos = event->pos();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (myScene* s = lampScene())
            s->sceneMousePress(mapToScene(event->pos()));
    }
    // Other buttons reach the base, which runs rubber-band selection and item presses.
    QGraphicsView::mousePressEvent(event);
}

void myGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        const QPointF from = mapToScene(m_lastMousePos);
        const QPointF to = mapToScene(event->pos());
        // ViewZoom turns the drag from the last to the current point into a viewport point to
        // centre on.
        const QPointF centre = ViewZoom::panCentre(viewport()->size(), from, to, m_zoomFactor);
        centerOn(mapToScene(centre.toPoint()));
        m_lastMousePos = event->pos();
    }
    // The scene gets every move, with or without a button held and also during a pan.
    if (myScene* s = lampScene())
        s->sceneMouseMove(mapToScene(event->pos()));
    QGraphicsView::mouseMoveEvent(event);
}

void myGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (myScene* s = lampScene())
            s->sceneMouseRelease(mapToScene(event->pos()));
    }
    // Releasing any button ends a pan.
    m_panning = 0;
    QGraphicsView::mouseReleaseEvent(event);
}

void myGraphicsView::wheelEvent(QWheelEvent* event)
{
    // A positive vertical angle delta is the wheel turned away from the user. Accepting the event
    // stops the base from scrolling.
    m_zoomFactor = ViewZoom::wheelStep(m_zoomFactor, event->angleDelta().y() > 0);
    qCDebug(lcPelmarkView) << "zoom" << m_zoomFactor;
    event->accept();
    applyZoom();
}

void myGraphicsView::resizeEvent(QResizeEvent* event)
{
    // The base keeps the scroll range in step with the viewport, which centring relies on.
    QGraphicsView::resizeEvent(event);
    // Recentres on the scene origin after every resize.
    centerOn(0, 0);
}
