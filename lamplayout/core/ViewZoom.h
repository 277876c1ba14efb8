#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// The zoom and pan arithmetic of the lamp views. Zoom steps add to the factor (they do not
// multiply it). Pure functions; any thread.
namespace ViewZoom {

// The main view's scale at start and after "restore": the single-precision 2.4.
constexpr double kInitialZoom = static_cast<double>(2.4f);

// One wheel step: +0.4 up to 100 (from exactly 0.1 the first step goes to 0.2), -0.4 down to 0.1.
double wheelStep(double factor, bool up);
// The zoom commands: +0.2 while below 10, else 10; -0.2 while above 0.21, else 0.1.
double zoomIn(double factor);
double zoomOut(double factor);

// The preview's scale: the viewport cut down to multiples of 20, against half the scene
// rectangle on each axis; 1 when the scene rectangle is empty.
double previewScale(const QSize& viewport, const QRectF& sceneRect);

// Where in the viewport the main view centres while the middle button pans: the mouse moved
// from scene point `from` to `to` at scale `factor`.
QPointF panCentre(const QSize& viewport, const QPointF& from, const QPointF& to, double factor);

} // namespace ViewZoom
