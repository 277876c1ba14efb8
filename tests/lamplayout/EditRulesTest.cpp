/*
 * Unit tests for the pure editing rules of the lamp layout editor: grid cells and snapping, runs
 * and wiring patterns, zoom steps, auto-draw previews, canvas resizing, and picture handles. Each
 * test is table-driven where it can be, so one expectation per row shows a worked input and
 * output. The helpers are static or free functions taking plain numbers, points and sizes, so no
 * widget or event loop is needed. Together the tables pin the coordinate rules, chiefly that one
 * lamp cell is 10 scene units wide.
 */
#include "AutoDrawPattern.h"
#include "CanvasResize.h"
#include "CellRules.h"
#include "PictureGeometry.h"
#include "ViewZoom.h"

#include <gtest/gtest.h>

using Points = QVector<QPointF>;

// cell() takes the 10-unit cell that holds the value, while snapDrag() goes to the nearest
// multiple of 10, with halves rounding away from zero (25 to 30, -25 to -30). -0.5 still falls in
// cell 0, but -5 falls in cell -10.
TEST(CellRules, CellsTargetsAndSnapping)
{
    struct Case
    {
        double v;
        int cell;
        int snap;
    };
    const Case cases[] = {
        {0, 0, 0},    {9.9, 0, 10},   {55.5, 50, 60},  {14.9, 10, 10},  {24, 20, 20},    {16, 10, 20},
        {25, 20, 30}, {-5, -10, -10}, {-24, -30, -20}, {-25, -30, -30}, {-41, -50, -40}, {-0.5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellRules::cell(c.v), c.cell) << c.v;
        EXPECT_EQ(CellRules::snapDrag(c.v), c.snap) << c.v;
    }
    // A pasted group of (0, 0) and (10, 0) with the cursor at (55.5, 32) lands at (50, 30), (60, 30).
    EXPECT_EQ(CellRules::groupTarget(0, 55.5), 50);
    EXPECT_EQ(CellRules::groupTarget(10, 55.5), 60);
    EXPECT_EQ(CellRules::groupTarget(0, 32), 30);
    EXPECT_EQ(CellRules::groupTarget(20, -3), 10); // the cursor's cell is -10
}

TEST(CellRules, RunsInEightDirections)
{
    // Each run starts one cell past the given lamp and steps 10 units per lamp. Direction 1 runs
    // right and direction 3 runs down.
    EXPECT_EQ(CellRules::runPositions(QPointF(0, 0), 1, 3), (Points{{10, 0}, {20, 0}, {30, 0}}));
    EXPECT_EQ(CellRules::runPositions(QPointF(30, 0), 3, 2), (Points{{30, 10}, {30, 20}}));
    // Keys 1, 3, 7, 9: down-left, down-right, up-left, up-right.
    EXPECT_EQ(CellRules::runPositions(QPointF(0, 0), 4, 1), Points{QPointF(-10, 10)});
    EXPECT_EQ(CellRules::runPositions(QPointF(0, 0), 5, 1), Points{QPointF(10, 10)});
    EXPECT_EQ(CellRules::runPositions(QPointF(0, 0), 6, 1), Points{QPointF(-10, -10)});
    EXPECT_EQ(CellRules::runPositions(QPointF(0, 0), 7, 1), Points{QPointF(10, -10)});
    // A count of zero gives no positions.
    EXPECT_TRUE(CellRules::runPositions(QPointF(0, 0), 2, 0).isEmpty());
}

// The run stops at the cell holding the cursor and never repeats the last lamp. A steep line
// alternates column and row steps, and a lamp at x 3 keeps its offset from the grid of tens.
TEST(CellRules, StraightRunTakesTheCellsOfTheBandInWiringOrder)
{
    struct Case
    {
        const char* name;
        QPointF last;
        QPointF cursor;
        Points cells;
    };
    const Case cases[] = {
        {"right along a row", {0, 0}, {44, 3}, {{10, 0}, {20, 0}, {30, 0}, {40, 0}}},
        {"the diagonal", {0, 0}, {33, 37}, {{10, 10}, {20, 20}, {30, 30}}},
        {"steep, column by column", {0, 0}, {22, 38}, {{10, 10}, {10, 20}, {20, 20}, {20, 30}}},
        {"straight up", {0, 0}, {3, -41}, {{0, -10}, {0, -20}, {0, -30}, {0, -40}, {0, -50}}},
        {"left along a row", {50, 20}, {12, 25}, {{40, 20}, {30, 20}, {20, 20}, {10, 20}}},
        {"the cursor on the last lamp", {20, 20}, {25, 25}, {}},
        {"a lamp off the grid of tens", {3, 0}, {44, 3}, {{13, 0}, {23, 0}, {33, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellRules::straightRunCells(c.last, c.cursor), c.cells) << c.name;
}

// Bit 1 reverses every other line (serpentine), bit 8 wires columns instead of rows. With rows,
// bit 2 starts left and bit 4 starts top; with columns the two swap, as the AutoDrawPattern table
// also shows. xStep and yStep multiply the 10-unit spacing.
TEST(CellRules, GridPatternsFollowTheFlags)
{
    struct Case
    {
        int x;
        int y;
        int xStep;
        int yStep;
        int flags;
        Points points;
    };
    const Case cases[] = {
        // Serpentine rows, ascending.
        {3, 2, 1, 1, 1 + 2 + 4, {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}},
        {2, 2, 1, 1, 6, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}},                         // left top, rows
        {2, 2, 1, 1, 4, {{10, 0}, {0, 0}, {10, 10}, {0, 10}}},                         // right top, rows
        {2, 2, 1, 1, 0, {{10, 10}, {0, 10}, {10, 0}, {0, 0}}},                         // right bottom, rows
        {2, 2, 1, 1, 14, {{0, 0}, {0, 10}, {10, 0}, {10, 10}}},                        // left top, columns
        {2, 3, 2, 1, 12 + 1, {{0, 20}, {0, 10}, {0, 0}, {20, 0}, {20, 10}, {20, 20}}}, // left bottom,
                                                                                       // columns, cross
        {0, 5, 1, 1, 6, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellRules::gridPattern(c.x, c.y, c.xStep, c.yStep, c.flags), c.points) << c.flags;
}

TEST(CellRules, ChainLinksJoinTheCentres)
{
    // Each point is taken to its cell and joined at cell centres (cell plus 5), so 110.7 joins at
    // 115. The first link comes in from one cell up-left of the first centre.
    const QVector<QLineF> links = CellRules::chainLinks({{100, 50}, {110.7, 50}, {110, 60}});
    EXPECT_EQ(links, (QVector<QLineF>{{95, 45, 105, 55}, {105, 55, 115, 55}, {115, 55, 115, 65}}));
    EXPECT_TRUE(CellRules::chainLinks({}).isEmpty());
}

TEST(ViewZoom, StepsAddAndStopAtTheirBounds)
{
    // Wheel steps differ by level: from 0.3 down goes to 0.1 and stays there, while up from 0.2
    // jumps to 0.6.
    double f = 0.3;
    const double wheel[][2] = {{0, 0.1}, {0, 0.1}, {1, 0.2}, {1, 0.6}};
    for (const auto& step : wheel) {
        f = ViewZoom::wheelStep(f, step[0] > 0);
        EXPECT_NEAR(f, step[1], 1e-12);
    }
    EXPECT_NEAR(ViewZoom::wheelStep(99.9, true), 100.3, 1e-9); // the bound is tested before adding
    EXPECT_EQ(ViewZoom::wheelStep(100.3, true), 100);
    // zoomIn and zoomOut share the rule of testing the bound before stepping, then clamping: 10.1
    // is already past 10 and comes back to 10.
    EXPECT_NEAR(ViewZoom::zoomIn(9.9), 10.1, 1e-9);
    EXPECT_EQ(ViewZoom::zoomIn(10.1), 10);
    EXPECT_NEAR(ViewZoom::zoomOut(2.4), 2.2, 1e-9);
    EXPECT_EQ(ViewZoom::zoomOut(0.2), 0.1);
    // Exact equality pins the stored value rather than a rounded 2.4.
    EXPECT_EQ(ViewZoom::kInitialZoom, 2.4000000953674316);
}

TEST(ViewZoom, PreviewFitAndPan)
{
    EXPECT_DOUBLE_EQ(ViewZoom::previewScale(QSize(333, 250), QRectF(-4000, -4000, 8000, 8000)), 0.06);
    // An empty scene rectangle yields scale 1 instead of a division by zero.
    EXPECT_EQ(ViewZoom::previewScale(QSize(333, 250), QRectF()), 1.0);
    // 50 pixels to the right at zoom 2 is 25 scene units: the view centres 50 pixels left of
    // the middle, so the scene under the mouse follows the pointer.
    EXPECT_EQ(ViewZoom::panCentre(QSize(801, 600), QPointF(0, 0), QPointF(25, 0), 2), QPointF(350, 300));
}

TEST(AutoDrawPattern, FlagsAndCornersBothWays)
{
    using namespace AutoDrawPattern;
    struct Case
    {
        int corner;
        bool columns;
        bool cross;
        int flags;
    };
    const Case cases[] = {
        {LeftTop, false, false, 6},     {RightTop, false, false, 4},  {LeftBottom, false, false, 2},
        {RightBottom, false, false, 0}, {LeftTop, true, false, 14},   {RightTop, true, false, 10},
        {LeftBottom, true, false, 12},  {RightBottom, true, true, 9},
    };
    for (const Case& c : cases) {
        // flagsFor and cornerOf must be inverses, so each row checks both directions.
        EXPECT_EQ(flagsFor(c.corner, c.columns, c.cross), c.flags);
        EXPECT_EQ(cornerOf(c.flags), c.corner) << c.flags;
    }
}

TEST(AutoDrawPattern, PreviewStrokesAndArrowheads)
{
    using namespace AutoDrawPattern;
    // Flags 6 draw four rows from x 60 to 120 at 20-pixel spacing. Each arrowhead is two 5-unit
    // strokes back from the end point.
    const QList<Stroke> rows = previewStrokes(6);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].line, QLineF(60, 30, 120, 30));
    EXPECT_EQ(rows[3].line, QLineF(60, 90, 120, 90));
    EXPECT_EQ(rows[0].arrowhead, (QVector<QLineF>{{120, 30, 115, 35}, {120, 30, 115, 25}}));
    // The start marker is a 10-by-10 square centred on the first stroke's start.
    EXPECT_EQ(startSquare(6), QRectF(55, 25, 10, 10));
    // Cross wiring: the second and fourth strokes point back at their start.
    const QList<Stroke> cross = previewStrokes(7);
    EXPECT_EQ(cross[1].arrowhead, (QVector<QLineF>{{60, 50, 65, 45}, {60, 50, 65, 55}}));
    EXPECT_EQ(cross[2].arrowhead, rows[2].arrowhead);
    // Right bottom columns: from x 120 leftwards, each from the bottom up.
    const QList<Stroke> columns = previewStrokes(8);
    EXPECT_EQ(columns[0].line, QLineF(120, 90, 120, 30));
    EXPECT_EQ(columns[3].line, QLineF(60, 90, 60, 30));
    EXPECT_EQ(startSquare(8), QRectF(115, 85, 10, 10));
}

TEST(CanvasResize, SidesActionsAndLimits)
{
    // Every dot is 10 units: side 0 moves the start and the count, side 1 changes only the count,
    // and side 2 does both, counting each side. Action 0 grows, action 1 shrinks.
    const CanvasArea canvas{-1000, -500, 200, 100};
    struct Case
    {
        bool horizontal;
        int side;
        int action;
        int count;
        CanvasArea expected;
    };
    const Case cases[] = {
        {true, 0, 0, 3, {-1030, -500, 203, 100}},
        {true, 1, 0, 3, {-1000, -500, 203, 100}},
        {true, 2, 0, 3, {-1030, -500, 206, 100}},
        {true, 0, 1, 3, {-970, -500, 197, 100}},
        {true, 1, 1, 3, {-1000, -500, 197, 100}},
        {true, 2, 1, 5, {-950, -500, 190, 100}},
        {false, 2, 0, 4, {-1000, -540, 200, 108}},
        {false, 1, 1, 500, {-1000, -500, 200, 1}}, // never below one row
        {false, 2, 1, 500, {-1000, -10, 200, 2}},  // both sides: whole pairs only
        {true, 1, 0, 0, canvas},
    };
    for (const Case& c : cases) {
        const CanvasArea got = CanvasResize::resized(canvas, c.horizontal, c.side, c.action, c.count);
        EXPECT_EQ(got.startX, c.expected.startX);
        EXPECT_EQ(got.startY, c.expected.startY);
        EXPECT_EQ(got.hDots, c.expected.hDots);
        EXPECT_EQ(got.vDots, c.expected.vDots);
    }
}

TEST(PictureGeometry, RectanglesHandlesResizeAndRotation)
{
    using namespace PictureGeometry;
    const QSize size(400, 300);
    EXPECT_EQ(ownRect(size), QRectF(-200, -150, 400, 300));
    // With handles shown, the bounds widen by 32 on each side for the handles outside the picture.
    EXPECT_EQ(boundingRect(size, true), QRectF(-232, -182, 464, 364));
    EXPECT_EQ(boundingRect(size, false), ownRect(size));

    struct Hit
    {
        QPointF at;
        bool resizable;
        Handle handle;
    };
    const Hit hits[] = {
        {{0, 0}, true, Handle::Move},        {{229, -171}, true, Handle::Close},
        {{-220, 170}, true, Handle::Rotate}, {{225, 175}, true, Handle::Resize},
        {{225, 175}, false, Handle::None},   {{215, -150}, true, Handle::None},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(handleAt(h.at, size, h.resizable), h.handle) << h.at.x() << "," << h.at.y();

    // The new width is twice the distance less 16 (116 gives 200). With the aspect kept, the
    // height follows from it as 150; otherwise y gives it on its own (99 gives 166).
    EXPECT_EQ(resizedTo(QPointF(116, 0), size, true, 4.0 / 3), QSize(200, 150));
    EXPECT_EQ(resizedTo(QPointF(116, 99), size, false, 4.0 / 3), QSize(200, 166));
    // x 20 gives 8, below the minimum of 10, so the size is left unchanged.
    EXPECT_EQ(resizedTo(QPointF(20, 0), size, true, 4.0 / 3), size); // below 10: unchanged

    // The signed angle from the first vector to the second, in degrees. A zero vector gives 0.
    EXPECT_NEAR(rotationStep(QPointF(10, 0), QPointF(0, 10)), 90, 1e-9);
    EXPECT_NEAR(rotationStep(QPointF(0, 10), QPointF(10, 0)), -90, 1e-9);
    EXPECT_EQ(rotationStep(QPointF(0, 0), QPointF(1, 0)), 0);
    // Angles wrap into the range 0 up to but not including 360.
    EXPECT_EQ(wrapDegrees(370), 10);
    EXPECT_EQ(wrapDegrees(-10), 350);
    EXPECT_EQ(wrapDegrees(359.5), 359.5);
}
