#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// Pure geometry and numbering rules of the lamp canvas. Scene units: one cell is 10 x 10,
// a lamp's position is the top-left corner of its cell. Any thread may call these.
namespace CanvasGeometry {

constexpr double kCellSize = 10.0;
constexpr double kHalfCell = 5.0;
// Where a port label waits while its port has no lamp.
const QPointF kHiddenLabelPos(-1000.0, -1000.0);

// Global 0-based port index from 1-based control and port numbers.
int globalPortIndex(int control, int port, int portsPerControl);
// "C%1P%2": 1-based control and port of global port p.
QString portLabelText(int p, int portsPerControl);

// The sixteen port colours, in table order.
const QList<QColor>& portColorTable();
// Colour of global port p; the same port number has one colour on every control.
QColor portColorFor(int p, int portsPerControl);

QPointF lampCentre(const QPointF& lampPos);
// Stub link of a port's first lamp: from the label's corner to the lamp's centre.
QLineF firstLinkFor(const QPointF& lampPos);
// Label position for a port whose first lamp stands at lampPos.
QPointF labelPosFor(const QPointF& lampPos);

// How a lamp is drawn at a given level of detail of the view.
enum class LampDetail
{
    Hidden,
    FilledSquare,
    Circle,
    CircleWithNumber
};
LampDetail lampDetail(double levelOfDetail, bool showNumber);

// Point lists of the floating group (relative positions in scene units).
// Bounding rectangle over the points' integer parts, one cell added; (-5,-5,10,10) when empty.
QRectF groupRect(const QVector<QPointF>& points);
// Shifts the points so that the minimum x and y (over integer parts) become 0.
QVector<QPointF> normalisePoints(const QVector<QPointF>& points);
// Turns the points clockwise on screen (y down) by `degrees` about the integer centre of
// their bounds, then normalises.
QVector<QPointF> rotatePoints(const QVector<QPointF>& points, double degrees);
// Flips within the bounding box: top to bottom when `vertical`, else left to right; normalised.
QVector<QPointF> mirrorPoints(const QVector<QPointF>& points, bool vertical);

} // namespace CanvasGeometry
