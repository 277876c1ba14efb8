#include "Region.h"
#include "Surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

// A five-pointed star drawn in one stroke: its edges cross, so the centre pentagon is
// inside by the winding rule and outside by the alternate rule.
std::vector<QPoint> star()
{
    std::vector<QPoint> points;
    for (int i = 0; i < 5; ++i) {
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5; // every second corner of a pentagon
        points.emplace_back(int(std::lround(50 + 40 * std::cos(angle))),
                            int(std::lround(50 + 40 * std::sin(angle))));
    }
    return points;
}

} // namespace

TEST(Region, RectangleExcludesItsRightAndBottomEdges)
{
    const Region r = Region::rectangle(2, 3, 5, 7);
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(4, 6));
    EXPECT_FALSE(r.contains(5, 6));
    EXPECT_FALSE(r.contains(4, 7));
    EXPECT_EQ(r.bounds(), QRect(2, 3, 3, 4));
    EXPECT_EQ(Region::rectangle(5, 7, 2, 3), r) << "corners given in any order";
    EXPECT_TRUE(Region::rectangle(2, 3, 2, 9).isEmpty());
}

TEST(Region, SelfCrossingStarByBothFillRules)
{
    const Region alternate = Region::polygon(star(), FillRule::Alternate);
    const Region winding = Region::polygon(star(), FillRule::Winding);
    // Centre of the star: the pentagon where the strokes overlap.
    EXPECT_FALSE(alternate.contains(50, 52));
    EXPECT_TRUE(winding.contains(50, 52));
    // Inside the top point: in both.
    EXPECT_TRUE(alternate.contains(50, 20));
    EXPECT_TRUE(winding.contains(50, 20));
    // Between two points, outside the star: in neither.
    EXPECT_FALSE(alternate.contains(20, 80));
    EXPECT_FALSE(winding.contains(20, 80));
    // The winding region is the alternate one plus the pentagon.
    const Region pentagon = Region::combine(winding, alternate, RegionOp::Diff);
    EXPECT_TRUE(pentagon.contains(50, 52));
    EXPECT_FALSE(pentagon.contains(50, 20));
    EXPECT_TRUE(Region::combine(alternate, winding, RegionOp::Diff).isEmpty());
}

TEST(Region, PolygonTakesPixelsWhoseCentresAreInside)
{
    // Right triangle (0,0) (10,0) (0,10): row y holds the centres x + 0.5 < 10 - (y + 0.5).
    const Region r = Region::polygon({{0, 0}, {10, 0}, {0, 10}}, FillRule::Alternate);
    for (int y = 0; y < 10; ++y) {
        const int width = int(std::ceil(10 - (y + 0.5) - 0.5));
        EXPECT_TRUE(width <= 0 || r.contains(width - 1, y)) << y;
        EXPECT_FALSE(r.contains(width, y)) << y;
    }
    EXPECT_TRUE(Region::polygon({{0, 0}, {10, 0}}, FillRule::Winding).isEmpty());
}

TEST(Region, EllipseIsInscribedInItsBox)
{
    const Region r = Region::ellipse(0, 0, 20, 10);
    EXPECT_EQ(r.bounds(), QRect(0, 0, 20, 10));
    EXPECT_TRUE(r.contains(10, 5));
    EXPECT_FALSE(r.contains(0, 0));
    EXPECT_FALSE(r.contains(19, 9));
    // Symmetric about both axes of the box.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(r.contains(x, y), r.contains(19 - x, 9 - y)) << x << "," << y;
}

TEST(Region, RectanglesMakeTheUnionOfTheirPixels)
{
    const std::vector<QRect> rects = {{0, 0, 4, 3}, {2, 1, 5, 1}, {10, 2, 2, 4}, {3, 8, 0, 5}, {12, 5, 1, 1}};
    const Region region = Region::rectangles(rects);
    Region expected;
    for (const QRect& r : rects)
        expected = Region::combine(
            expected, Region::rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
            RegionOp::Or);
    EXPECT_EQ(region, expected);
    EXPECT_TRUE(region.contains(6, 1)); // the second rectangle reaches past the first
    EXPECT_FALSE(region.contains(6, 0));
    EXPECT_TRUE(region.contains(12, 5)); // touching pieces join
    EXPECT_FALSE(region.contains(3, 8)); // an empty rectangle adds nothing
    EXPECT_TRUE(Region::rectangles({}).isEmpty());

    // Many cells in lines offset by half a cell, given in no order of their tops, with
    // repeats and overlaps: each band of rows holds the cells that reach it.
    std::vector<QRect> cells;
    for (int line = 5; line >= 0; --line)
        for (int k = 0; k < 6; ++k)
            cells.push_back(QRect(k * 8 + (line % 2) * 3, line * 6 - (k % 2) * 3, 5, 7));
    cells.push_back(cells.front());
    Region board;
    for (const QRect& r : cells)
        board = Region::combine(
            board, Region::rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
            RegionOp::Or);
    EXPECT_EQ(Region::rectangles(cells), board);
}

TEST(Region, CombineOperations)
{
    const Region a = Region::rectangle(0, 0, 4, 4);
    const Region b = Region::rectangle(2, 2, 6, 6);
    struct Case
    {
        RegionOp op;
        bool onlyA, both, onlyB;
    };
    const Case cases[] = {
        {RegionOp::And, false, true, false}, {RegionOp::Or, true, true, true},
        {RegionOp::Xor, true, false, true},  {RegionOp::Diff, true, false, false},
        {RegionOp::Copy, true, true, false},
    };
    for (const Case& c : cases) {
        const Region r = Region::combine(a, b, c.op);
        EXPECT_EQ(r.contains(1, 1), c.onlyA) << int(c.op);
        EXPECT_EQ(r.contains(3, 3), c.both) << int(c.op);
        EXPECT_EQ(r.contains(5, 5), c.onlyB) << int(c.op);
        EXPECT_FALSE(r.contains(5, 0)) << int(c.op);
    }
    EXPECT_TRUE(Region::combine(a, Region(), RegionOp::And).isEmpty());
    EXPECT_EQ(Region::combine(Region(), b, RegionOp::Or), b);
}

TEST(Region, ConvertsToTheSamePixelsForPainting)
{
    const Region r =
        Region::combine(Region::ellipse(0, 0, 30, 20),
                        Region::polygon(star(), FillRule::Alternate).translated(-30, -30), RegionOp::Xor);
    const QRegion q = r.toQRegion();
    for (int y = -5; y < 70; ++y)
        for (int x = -5; x < 70; ++x)
            ASSERT_EQ(q.contains(QPoint(x, y)), r.contains(x, y)) << x << "," << y;
}

TEST(Region, StarClipOnASurfaceCopiesOnlyTheStar)
{
    const Surface white = [] {
        Surface s(100, 100);
        s.fill(0xFFFFFF);
        return s;
    }();
    Surface frame(100, 100);
    frame.setClip(Region::polygon(star(), FillRule::Alternate));
    frame.copyFrom(0, 0, 100, 100, white, 0, 0);
    EXPECT_EQ(frame.colourAt(50, 20), 0xFFFFFFu);
    EXPECT_EQ(frame.colourAt(50, 52), 0u);
    EXPECT_EQ(frame.colourAt(20, 80), 0u);
}

TEST(Region, WildCoordinatesAreCutFarOutsideAnySurface)
{
    const Region tall = Region::rectangle(0, -2000000000, 10, 2000000000);
    EXPECT_TRUE(tall.contains(5, 0));
    EXPECT_TRUE(tall.contains(5, 40000));
    EXPECT_LT(tall.bounds().height(), 1 << 20);
    const Region wedge = Region::polygon({{0, 0}, {100, -2000000000}, {200, 2000000000}}, FillRule::Winding);
    EXPECT_TRUE(wedge.contains(100, 0));
    EXPECT_FALSE(Region::ellipse(-2000000000, -2000000000, 2000000000, 2000000000).isEmpty());
}

TEST(Region, FromRowsMergesSpansAndDropsEmptyEdgeRows)
{
    // Rows 10..13: empty, two spans given out of order that touch, one overlapping pair, empty.
    const Region r = Region::fromRows(10, {{}, {{6, 8}, {2, 6}}, {{1, 4}, {3, 5}, {9, 10}}, {}});
    EXPECT_EQ(r.bounds(), QRect(1, 11, 9, 2));
    EXPECT_EQ(r, Region::combine(Region::combine(Region::rectangle(2, 11, 8, 12),
                                                 Region::rectangle(1, 12, 5, 13), RegionOp::Or),
                                 Region::rectangle(9, 12, 10, 13), RegionOp::Or));
    EXPECT_TRUE(Region::fromRows(0, {{}, {}}).isEmpty());
    EXPECT_TRUE(Region::fromRows(2000000000, {{{0, 5}}}).isEmpty()) << "rows far outside any surface";
}

// The triangle's rows come from whole-number steps along its edges; they must hold the pixels
// that the polygon's scan takes from its doubles, rows where a corner's edge passes exactly
// through pixel centres included.
TEST(Region, TriangleHoldsThePolygonsPixels)
{
    std::vector<std::array<QPoint, 3>> triangles = {
        {{{0, 0}, {10, 0}, {0, 10}}},
        {{{0, 0}, {7, 0}, {128, 32}}}, // a narrow wedge of a sweep
        {{{256, 64}, {201, 64}, {128, 32}}},
        {{{0, 32}, {0, 21}, {128, 32}}},    // along the left edge
        {{{0, 0}, {0, 0}, {3, 1}}},         // two corners in one
        {{{0, 0}, {4, 2}, {8, 4}}},         // on one line
        {{{0, 0}, {5, 7}, {10, 14}}},       // on one line, crossing pixel centres
        {{{3, 5}, {9, 5}, {20, 5}}},        // flat
        {{{-40, -3}, {17, 90}, {-5, 200}}}, // off the origin's side
        {{{1, 0}, {0, 3}, {2, 3}}},         // centres on both edges
        {{{-65536, -65536}, {65536, 3}, {0, 65536}}},
    };
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> near(-70, 330);
    for (int i = 0; i < 3000; ++i)
        triangles.push_back(
            {{{near(random), near(random)}, {near(random), near(random)}, {near(random), near(random)}}});
    for (const auto& t : triangles) {
        const std::vector<QPoint> corners(t.begin(), t.end());
        const Region expected = Region::polygon(corners, FillRule::Alternate);
        const Region built = Region::triangle(t[0], t[1], t[2]);
        ASSERT_EQ(built, expected) << t[0].x() << "," << t[0].y() << " " << t[1].x() << "," << t[1].y() << " "
                                   << t[2].x() << "," << t[2].y();
        ASSERT_EQ(built, Region::polygon(corners, FillRule::Winding));
        // The rows given one by one, from the top corner down.
        std::vector<std::vector<Region::Span>> rows;
        const int top = std::min({t[0].y(), t[1].y(), t[2].y()});
        ASSERT_TRUE(Region::triangleRows(t[0], t[1], t[2], [&](int y, int x0, int x1) {
            EXPECT_EQ(y, top + int(rows.size()));
            EXPECT_LE(x0, x1);
            rows.push_back({{x0, x1}});
        }));
        EXPECT_EQ(Region::fromRows(top, rows), expected);
    }
}

TEST(Region, TriangleBeyondTheExactLimitIsThePolygon)
{
    const QPoint a(0, 0), b(100, -2000000000), c(200, 2000000000);
    bool called = false;
    EXPECT_FALSE(Region::triangleRows(a, b, c, [&called](int, int, int) { called = true; }));
    EXPECT_FALSE(called);
    const Region wide = Region::triangle({-70000, 0}, {70000, 3}, {0, 9});
    EXPECT_EQ(wide, Region::polygon({{-70000, 0}, {70000, 3}, {0, 9}}, FillRule::Alternate));
    EXPECT_EQ(Region::triangle(a, b, c), Region::polygon({a, b, c}, FillRule::Alternate));
}

// A polygon holds the pixels whose centre the rule puts inside: an odd number of its edges
// (alternate), or edges of a non-zero sum of directions (winding), cross the centre's row at
// or left of the centre. Random polygons of three to eight corners, flat edges and corners
// met twice among them, against that test pixel by pixel.
TEST(Region, PolygonHoldsThePixelsItsRuleCountsInside)
{
    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        std::vector<QPoint> points(3 + random() % 6);
        for (QPoint& p : points)
            p = QPoint(int(random() % 61) - 20, int(random() % 41) - 10);
        if (round % 5 == 0)
            points[1].setY(points[0].y()); // a flat edge
        if (round % 7 == 0)
            points.back() = points.front();
        for (const FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
            const Region region = Region::polygon(points, rule);
            for (int y = -12; y < 32; ++y) {
                const double yc = y + 0.5;
                for (int x = -22; x < 42; ++x) {
                    const double xc = x + 0.5;
                    int crossed = 0;
                    int winding = 0;
                    for (std::size_t i = 0; i < points.size(); ++i) {
                        const QPoint& p = points[i];
                        const QPoint& q = points[(i + 1) % points.size()];
                        if (p.y() == q.y() || yc < std::min(p.y(), q.y()) || yc >= std::max(p.y(), q.y()))
                            continue;
                        const double at =
                            p.x() + (yc - p.y()) * (double(q.x()) - p.x()) / (double(q.y()) - p.y());
                        if (at <= xc) {
                            ++crossed;
                            winding += p.y() < q.y() ? 1 : -1;
                        }
                    }
                    const bool inside = rule == FillRule::Alternate ? crossed % 2 == 1 : winding != 0;
                    ASSERT_EQ(region.contains(x, y), inside)
                        << "round " << round << " rule " << int(rule) << " pixel " << x << "," << y;
                }
            }
        }
    }
}
