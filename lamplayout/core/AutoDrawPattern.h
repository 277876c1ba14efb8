#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>

// The wiring-pattern flags of automatic drawing and the little picture that shows them.
// Flags: bit 1 cross (alternating lines), bit 8 columns instead of rows, bits 2 and 4 the start
// corner (rows: 2 left to right, 4 first row on top; columns: 2 top to bottom, 4 first column
// on the left). Pure functions; any thread.
namespace AutoDrawPattern {

enum Corner
{
    LeftTop = 0,
    RightTop = 1,
    LeftBottom = 2,
    RightBottom = 3
};

constexpr int kCross = 1;
constexpr int kColumns = 8;
constexpr int kDefaultFlags = 6;

int flagsFor(int corner, bool columns, bool cross);
int cornerOf(int flags);

// One stroke of the preview picture and the arrowhead lines drawn with it.
struct Stroke
{
    QLineF line;
    QVector<QLineF> arrowhead;
};

// The four strokes of the 200 x 200 preview, in wiring order.
QList<Stroke> previewStrokes(int flags);
// The 10 x 10 square on the first stroke's start.
QRectF startSquare(int flags);

} // namespace AutoDrawPattern
