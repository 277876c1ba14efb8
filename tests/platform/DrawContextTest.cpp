/*
 * Paints on a small white Surface through a DrawContext and checks single pixels. The tests cover
 * the edges that rectangles and lines leave out, pen width, ellipse and pie shapes, the polygon
 * fill rule, the surface clip, text background modes and centred text. Each test builds its
 * surface with blank, then selects a pen, brush or font before drawing.
 */
#include "DrawContext.h"
#include "PlatformTestSupport.h"
#include "Surface.h"

#include <gtest/gtest.h>

namespace {

// All three colour bytes are 255, so every colour the tests paint differs from it.
constexpr COLORREF kWhite = 0xFFFFFF;

Surface blank(int width, int height)
{
    Surface s(width, height);
    s.fill(kWhite);
    return s;
}

} // namespace

TEST(DrawContext, RectangleOutlineAndFillStayInsideRightAndBottomEdges)
{
    Surface s = blank(20, 20);
    DrawContext dc(s);
    dc.selectPen(Pen::solid(kRed));
    dc.selectBrush(Brush::solid(kBlue));
    // Right 12 and bottom 10 are exclusive: the outline lies at x 2 and 11 and at y 3 and 9, with
    // the fill inside, and column 12 and row 10 stay untouched.
    dc.rectangle(2, 3, 12, 10);
    EXPECT_EQ(s.colourAt(2, 3), kRed);
    EXPECT_EQ(s.colourAt(11, 9), kRed);
    EXPECT_EQ(s.colourAt(6, 6), kBlue);
    EXPECT_EQ(s.colourAt(12, 6), kWhite);
    EXPECT_EQ(s.colourAt(6, 10), kWhite);
    EXPECT_EQ(s.colourAt(1, 3), kWhite);
}

TEST(DrawContext, LineDoesNotPaintItsEndPoint)
{
    Surface s = blank(20, 5);
    DrawContext dc(s);
    dc.selectPen(Pen::solid(kGreen));
    dc.moveTo(2, 2);
    dc.lineTo(10, 2);
    EXPECT_EQ(s.colourAt(2, 2), kGreen);
    EXPECT_EQ(s.colourAt(9, 2), kGreen);
    // Pixels 2 to 9 are painted, yet the current position still moves to the end point.
    EXPECT_EQ(s.colourAt(10, 2), kWhite);
    EXPECT_EQ(dc.position(), QPoint(10, 2));
}

TEST(DrawContext, WidePenDrawsAThickLine)
{
    Surface s = blank(40, 40);
    DrawContext dc(s);
    dc.selectPen(Pen::solid(kRed, 4));
    dc.moveTo(20, 20);
    dc.lineTo(20, 5);
    // A 4-wide pen on the line x=20 covers x 19 and 21 but not x 24.
    EXPECT_EQ(s.colourAt(19, 12), kRed);
    EXPECT_EQ(s.colourAt(21, 12), kRed);
    EXPECT_EQ(s.colourAt(24, 12), kWhite);
}

TEST(DrawContext, EllipsePieAndNullPen)
{
    Surface s = blank(40, 40);
    DrawContext dc(s);
    dc.selectPen(Pen::none());
    dc.selectBrush(Brush::solid(kBlue));
    dc.ellipse(0, 0, 40, 40);
    EXPECT_EQ(s.colourAt(20, 20), kBlue);
    // (1,1) lies inside the bounding box but outside the curve; with no pen, no outline is drawn.
    EXPECT_EQ(s.colourAt(1, 1), kWhite);

    // A quarter from 3 o'clock anticlockwise to 12 o'clock: the upper right quarter.
    Surface p = blank(40, 40);
    DrawContext pie(p);
    pie.selectPen(Pen::none());
    pie.selectBrush(Brush::solid(kRed));
    // The radial points (40,20) and (20,0) lie on the right and the top of the 40 by 40 circle.
    pie.pie(0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(p.colourAt(28, 12), kRed);
    EXPECT_EQ(p.colourAt(12, 12), kWhite);
    EXPECT_EQ(p.colourAt(28, 28), kWhite);
}

TEST(DrawContext, PolygonFollowsTheFillRule)
{
    const std::vector<QPoint> star{{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}};
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
        Surface s = blank(100, 100);
        DrawContext dc(s);
        dc.selectPen(Pen::none());
        dc.selectBrush(Brush::solid(kGreen));
        dc.setFillRule(rule);
        dc.polygon(star);
        EXPECT_EQ(s.colourAt(50, 20), kGreen);
        // (50,52) lies in the pentagon where the star's edges cross and is enclosed twice:
        // Alternate leaves it blank and Winding fills it. (50,20) lies in the top spike and is
        // filled under both rules.
        EXPECT_EQ(s.colourAt(50, 52), rule == FillRule::Winding ? kGreen : kWhite);
    }
}

TEST(DrawContext, DrawingKeepsToTheSurfaceClip)
{
    Surface s = blank(20, 20);
    // Only columns 0 to 9 may be painted.
    s.setClip(Region::rectangle(0, 0, 10, 20));
    DrawContext dc(s);
    dc.selectPen(Pen::solid(kRed));
    dc.selectBrush(Brush::solid(kRed));
    dc.rectangle(0, 0, 20, 20);
    EXPECT_EQ(s.colourAt(5, 5), kRed);
    EXPECT_EQ(s.colourAt(15, 5), kWhite);
}

TEST(DrawContext, OpaqueTextFillsItsCellTransparentTextDoesNot)
{
    for (auto mode : {DrawContext::BackgroundMode::Opaque, DrawContext::BackgroundMode::Transparent}) {
        Surface s = blank(200, 60);
        DrawContext dc(s);
        LogFont lf;
        lf.lfHeight = -24;
        lf.setFace(QStringLiteral("Arial"));
        dc.selectFont(std::make_shared<Font>(lf));
        dc.setBackgroundMode(mode);
        dc.setBackgroundColour(kBlue);
        dc.setTextColour(kRed);
        dc.textOut(10, 10, QStringLiteral("i i"));
        const QSize extent = dc.textExtent(QStringLiteral("i i"));
        // The gap between the two letters lies in the text cell but holds no glyph.
        const int gapX = 10 + extent.width() / 2;
        EXPECT_EQ(s.colourAt(gapX, 10 + extent.height() / 2),
                  mode == DrawContext::BackgroundMode::Opaque ? kBlue : kWhite);
        // Two pixels past the extent lies outside the text cell, so it stays white in both modes.
        EXPECT_EQ(s.colourAt(10 + extent.width() + 2, 20), kWhite);
    }
}

TEST(DrawContext, CentredTextLiesInTheMiddleOfItsRectangle)
{
    Surface s = blank(200, 100);
    DrawContext dc(s);
    LogFont lf;
    lf.lfHeight = -20;
    lf.setFace(QStringLiteral("宋体"));
    dc.selectFont(std::make_shared<Font>(lf));
    dc.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    dc.setTextColour(0);
    dc.drawText(QRect(0, 0, 200, 100), QStringLiteral("日日"),
                DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::SingleLine);
    // The start values lie past the opposite edges, so the first non-white pixel sets all four.
    int left = 200, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (s.colourAt(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    // The centre of the painted box must lie within 3 pixels across and 5 pixels down of the
    // rectangle's centre (100, 50).
    EXPECT_NEAR((left + right) / 2.0, 100, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 50, 5);
}
