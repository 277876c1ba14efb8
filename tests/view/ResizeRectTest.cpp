/*
 * Tests a rectangle tracker whose handles are numbered 0 to 3 for the corners clockwise from
 * top-left, 4 to 7 for the edges clockwise from the top, 8 for the inside and -1 for a miss. A
 * drag is Track at the press point, any number of TrackMove calls, then TrackEnd or TrackCancel.
 * TrackEnd reports whether the rectangle changed. Drawing tests paint onto a plain image and read
 * single pixels back.
 */
#include "ResizeRect.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr unsigned kStyle = CResizeRect::solidLine | CResizeRect::resizeInside;

// Every test except the pen test builds its tracker here, with handles unless a style is given.
CResizeRect tracker(RECT rect, unsigned style = kStyle)
{
    return CResizeRect(&rect, style);
}

TEST(ResizeRect, EdgeHandlesNeedRoomBesideTheCorners)
{
    // Border width 4: edge handles appear once the side minus 12 reaches 5.
    struct Case
    {
        int width;
        int height;
        unsigned mask;
    } cases[] = {
        {16, 16, 0x0F},        // corners only
        {17, 16, 0x0F | 0x50}, // top and bottom
        {16, 17, 0x0F | 0xA0}, // left and right
        {100, 100, 0xFF},
    };
    // Bit n of the mask is set when handle n is shown. So 0x50 is handles 4 and 6 (top and
    // bottom), and 0xA0 is 5 and 7 (left and right).
    for (const Case& c : cases) {
        EXPECT_EQ(tracker(RECT{0, 0, c.width, c.height}).GetHandleMask(), c.mask)
            << c.width << "x" << c.height;
    }
}

TEST(ResizeRect, HitTestFindsEveryHandleAndTheInside)
{
    const CResizeRect t = tracker(RECT{10, 10, 110, 110});
    struct Case
    {
        QPoint point;
        int hit;
    } cases[] = {
        {{11, 11}, 0},  {{108, 11}, 1}, {{108, 108}, 2}, {{11, 108}, 3}, {{60, 11}, 4},   {{108, 60}, 5},
        {{60, 108}, 6}, {{11, 60}, 7},  {{60, 60}, 8},   {{5, 5}, -1},   {{110, 60}, -1}, // right edge is
                                                                                          // outside
    };
    // The right and bottom coordinates lie outside the rectangle, so x 110 misses although 108
    // hits handle 5.
    for (const Case& c : cases)
        EXPECT_EQ(t.HitTest(c.point), c.hit) << c.point.x() << "," << c.point.y();
    // Without handles the whole rectangle moves.
    EXPECT_EQ(tracker(RECT{10, 10, 110, 110}, CResizeRect::solidLine).HitTest({11, 11}), 8);
}

TEST(ResizeRect, SmallRectangleGetsSmallerHandles)
{
    EXPECT_EQ(tracker(RECT{0, 0, 6, 40}).GetHandleSize(), 3);
    EXPECT_EQ(tracker(RECT{0, 0, 40, 40}).GetHandleSize(), 4);
}

TEST(ResizeRect, ResizingStopsAtTheMinimumSize)
{
    CResizeRect t = tracker(RECT{10, 10, 110, 110});
    ASSERT_TRUE(t.Track({108, 108}));
    // Dragging the bottom-right handle to 0,0 stops at the 8 x 8 minimum: 10 + 8 = 18 on both
    // axes.
    t.TrackMove({0, 0});
    EXPECT_TRUE(t.TrackEnd({0, 0}));
    EXPECT_EQ(t.m_rect, (RECT{10, 10, 18, 18}));

    // Pushing the top-left corner past the bottom-right one keeps 8 x 8: nothing changed.
    ASSERT_TRUE(t.Track({11, 11}));
    EXPECT_FALSE(t.TrackEnd({200, 200}));
    EXPECT_EQ(t.m_rect, (RECT{10, 10, 18, 18}));
}

TEST(ResizeRect, MovingKeepsTheSizeAndReportsTheChange)
{
    CResizeRect t = tracker(RECT{10, 10, 110, 60});
    ASSERT_TRUE(t.Track({50, 30}));
    // The move comes from the release point less the press point, 70 - 50 and 50 - 30, so +20,
    // +20. The intermediate TrackMove adds nothing of its own.
    t.TrackMove({60, 40});
    EXPECT_TRUE(t.TrackEnd({70, 50}));
    EXPECT_EQ(t.m_rect, (RECT{30, 30, 130, 80}));

    // A drag that ends where it began changes nothing.
    ASSERT_TRUE(t.Track({50, 50}));
    EXPECT_FALSE(t.TrackEnd({50, 50}));
}

TEST(ResizeRect, CancelRestoresTheStartingRectangle)
{
    CResizeRect t = tracker(RECT{10, 10, 110, 110});
    ASSERT_TRUE(t.Track({108, 60}));
    t.TrackMove({150, 60});
    // The press at 108 keeps its offset from the edge at 110: 110 + (150 - 108) = 152.
    EXPECT_EQ(t.m_rect.right, 152);
    EXPECT_FALSE(t.TrackCancel());
    EXPECT_EQ(t.m_rect, (RECT{10, 10, 110, 110}));
    EXPECT_FALSE(t.IsTracking());
}

TEST(ResizeRect, AnInvertedDragEndsNormalised)
{
    CResizeRect t = tracker(RECT{10, 10, 110, 110});
    // The second argument lets the dragged edge cross the opposite one. The right edge moves by
    // -158 to -48, and the end result swaps left and right.
    ASSERT_TRUE(t.Track({108, 60}, true));
    EXPECT_TRUE(t.TrackEnd({-50, 60}));
    EXPECT_EQ(t.m_rect, (RECT{-48, 10, 10, 110}));
}

TEST(ResizeRect, NormalizeHitSwapsHandlesOfATurnedRectangle)
{
    // With left greater than right, the top-left handle acts as top-right and right as left, while
    // top keeps its number. The vertically turned case maps 0 to 3 and 4 to 6.
    const CResizeRect x = tracker(RECT{110, 10, 10, 110});
    EXPECT_EQ(x.NormalizeHit(0), 1);
    EXPECT_EQ(x.NormalizeHit(5), 7);
    EXPECT_EQ(x.NormalizeHit(4), 4);
    const CResizeRect y = tracker(RECT{10, 110, 110, 10});
    EXPECT_EQ(y.NormalizeHit(0), 3);
    EXPECT_EQ(y.NormalizeHit(4), 6);
    EXPECT_EQ(y.NormalizeHit(8), 8);
}

TEST(ResizeRect, PointLimitKeepsAMoveInside)
{
    CResizeRect t = tracker(RECT{10, 10, 50, 50});
    ASSERT_TRUE(t.Track({30, 30}));
    // The point limit bounds the mouse point. The press at 30,30 is 20 from each side, so the
    // release is clamped to 70,20, giving left 10 + 40 = 50 and top 10 - 10 = 0.
    t.SetPointLimit(RECT{20, 20, 71, 71}); // rectangle stays within 0..90
    t.TrackEnd({500, -500});
    EXPECT_EQ(t.m_rect, (RECT{50, 0, 90, 40}));
}

QImage drawn(CResizeRect& t)
{
    // A black background makes any painted frame or handle pixel stand out.
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    t.Draw(painter);
    return image;
}

TEST(ResizeRect, LineTypeZeroDrawsHandlesWithoutAFrame)
{
    CResizeRect t = tracker(RECT{10, 10, 50, 50});
    t.SetRectColor(0x0000FF); // red
    QImage image = drawn(t);
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0)); // frame, top edge between handles
    EXPECT_EQ(image.pixel(11, 11), qRgb(255, 0, 0)); // top-left handle

    // Line type 0 removes the frame line, shown by the pixel between the handles going black,
    // while the handles are still drawn. The dotted pen width then reads -1.
    t.SetLineType(0);
    image = drawn(t);
    EXPECT_EQ(image.pixel(20, 10), qRgb(0, 0, 0));   // no frame
    EXPECT_EQ(image.pixel(11, 11), qRgb(255, 0, 0)); // the handle stays
    EXPECT_EQ(t.dottedPenWidth(), -1);
}

TEST(ResizeRect, PensFollowTheLineType)
{
    CResizeRect t;
    EXPECT_EQ(t.solidPenWidth(), 0);
    t.SetLineType(3);
    EXPECT_EQ(t.dottedPenWidth(), 2);
    EXPECT_EQ(t.solidPenWidth(), 4);
}

} // namespace
