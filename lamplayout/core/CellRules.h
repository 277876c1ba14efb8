#pragma once

#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QVector>

// The editing rules of the lamp canvas as pure functions: cells under the cursor, where a
// floating group lands, snapping after a drag, runs of lamps, the straight run to the cursor,
// grid patterns and the wiring links of a port. Scene units; a cell is 10 x 10 and a lamp's
// position is its cell's top-left corner. Every integer division truncates toward zero.
// Any thread may call these.
namespace CellRules {

// The cell corner for a cursor or click coordinate.
int cell(double v);
// Where floating-group point coordinate q lands with the cursor at coordinate v.
int groupTarget(double q, double v);
// A dragged lamp's coordinate rounded to the nearest multiple of 10, halves away from zero.
int snapDrag(double v);

// The eight run directions, in cells, y pointing down: 0 left, 1 right, 2 up, 3 down,
// 4 down-left, 5 down-right, 6 up-left, 7 up-right. (0, 0) for any other number.
QPoint runStep(int direction);
// The `count` cells stepped from `last` in `direction`, in order.
QVector<QPointF> runPositions(const QPointF& last, int direction, int count);

// The straight run of manual drawing: the cells between the port's last lamp at `lastLamp`
// and the cursor at `cursor`, in wiring order (column by column, then row by row, both from
// the last lamp's side). The last lamp's own cell is never part of it.
QVector<QPointF> straightRunCells(const QPointF& lastLamp, const QPointF& cursor);

// Points of a rectangular grid wired in the order `flags` gives: bit 1 serpentine, bit 2 the
// first line ascending, bit 4 lines follow in ascending order, bit 8 the lines are columns.
// Steps are in cells.
QVector<QPointF> gridPattern(int xCount, int yCount, int xStep, int yStep, int flags);

// The links of a port whose lamps stand at `lamps` (wiring order), from the positions'
// integer parts: the stub from the label's corner to the first lamp's centre, then one link
// between each two consecutive centres.
QVector<QLineF> chainLinks(const QVector<QPointF>& lamps);

} // namespace CellRules
