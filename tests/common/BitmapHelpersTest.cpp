// The bitmap helpers on the platform's surfaces: the record's picture, grid lines, the
// triangular number, the quarter turn, the bitmap copy, and desktop capture off X11.
#include "CapDesktopFrame.h"
#include "DrawingObjects.h"
#include "UnaidedObject.h"
#include "UnityBmp.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// The colour every canvas case draws with; litPixels counts a pixel as lit only when its colour is
// exactly this value.
constexpr COLORREF kLine = 0x0000FF;

// Scans every pixel row by row and collects the (x, y) of those in kLine. Comparing whole sets
// checks both that the expected pixels are lit and that no others are.
std::set<std::pair<int, int>> litPixels(const Surface& surface)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.colourAt(x, y) == kLine)
                lit.insert({x, y});
    return lit;
}

// Builds the expected set for full horizontal lines: width 20 and rows {0, 16} give 40 pairs, x 0
// to 19 on each row.
std::set<std::pair<int, int>> rows(int width, std::initializer_list<int> ys)
{
    std::set<std::pair<int, int>> lit;
    for (int y : ys)
        for (int x = 0; x < width; ++x)
            lit.insert({x, y});
    return lit;
}

TEST(UnityBmp, CreatedBlackAtItsSizeAndReplacedWhole)
{
    CUnityBmp bitmap;
    EXPECT_EQ(bitmap.surface(), nullptr);
    EXPECT_EQ(bitmap.bits(), nullptr);
    // A fresh bitmap has neither surface nor bits, and creating it before a width and height are
    // set returns 0.
    EXPECT_EQ(CUnaidedObject::CreateUniteBmp(bitmap), 0) << "no size set";

    bitmap.m_nWidth = 5;
    bitmap.m_nHeight = 3;
    ASSERT_EQ(CUnaidedObject::CreateUniteBmp(bitmap), 1);
    ASSERT_NE(bitmap.surface(), nullptr);
    EXPECT_EQ(bitmap.surface()->rect(), QRect(0, 0, 5, 3));
    EXPECT_EQ(bitmap.surface()->colourAt(4, 2), 0u);
    EXPECT_EQ(bitmap.bytesPerLine(), 20) << "32-bit pixels";
    // The handle is kept so that, after the failed re-creation below, the test can check it no
    // longer resolves to a picture.
    const HBITMAP first = bitmap.bitmap();
    EXPECT_EQ(DrawingObjects::bitmap(first).get(), bitmap.surface()) << "the picture is a bitmap object too";

    // Re-creating with a zero width fails, and the earlier surface and its handle are both dropped
    // rather than left behind.
    bitmap.m_nWidth = 0;
    EXPECT_EQ(CUnaidedObject::CreateUniteBmp(bitmap), 0);
    EXPECT_EQ(bitmap.surface(), nullptr);
    EXPECT_FALSE(DrawingObjects::bitmap(first)) << "the old picture went";
}

TEST(UnaidedObject, SumCount)
{
    // Each sum is n(n + 1) / 2: 4 gives 4 · 5 / 2 = 10, 100 gives 5050, and 0 gives 0.
    const std::pair<int, int> cases[] = {{4, 10}, {0, 0}, {1, 1}, {100, 5050}};
    for (const auto& [n, sum] : cases)
        EXPECT_EQ(CUnaidedObject::GetSumCount(n), sum) << n;
}

TEST(UnaidedObject, CanvasLinesBySpacingOffsetAndFlags)
{
    struct Case
    {
        const char* what;
        int spacing;
        int offset;
        std::uint8_t flags;
        std::set<std::pair<int, int>> lit;
    };
    // As the case names show, flag 1 draws rows, 2 columns, 4 diagonals from the top edge and 8
    // from the bottom. The offset is reduced by the spacing, so 20 with spacing 16 puts the first
    // line at 4.
    const Case cases[] = {
        {"spacing 0 draws every 16 pixels", 0, 0, 1, rows(20, {0, 16})},
        {"offset 20 with spacing 16 starts at 4", 16, 20, 1, rows(20, {4})},
        {"offset -3 keeps its sign: -3, then 13", 16, -3, 1, rows(20, {13})},
        {"vertical", 16, 20, 2, {{4, 0},  {4, 1},  {4, 2},  {4, 3},  {4, 4},  {4, 5},  {4, 6},
                                 {4, 7},  {4, 8},  {4, 9},  {4, 10}, {4, 11}, {4, 12}, {4, 13},
                                 {4, 14}, {4, 15}, {4, 16}, {4, 17}, {4, 18}, {4, 19}}},
        // Lines at 4, 20 and 36: from (4, 0) towards (0, 4), from (20, 0) towards (0, 20) and
        // the part of the third inside; the end points stay dark.
        {"diagonals from the top edge", 16, 4, 4, {{4, 0},   {3, 1},   {2, 2},  {1, 3},  {19, 1}, {18, 2},
                                                   {17, 3},  {16, 4},  {15, 5}, {14, 6}, {13, 7}, {12, 8},
                                                   {11, 9},  {10, 10}, {9, 11}, {8, 12}, {7, 13}, {6, 14},
                                                   {5, 15},  {4, 16},  {3, 17}, {2, 18}, {1, 19}, {19, 17},
                                                   {18, 18}, {17, 19}}},
        // From (4, 20) up towards (0, 16): (4, 20) lies below the surface.
        {"diagonals from the bottom edge, first line", 64, 4, 8, {{3, 19}, {2, 18}, {1, 17}}},
    };
    // Each case gets a fresh 20 by 20 surface, so lines drawn by one case never show up in the
    // next.
    for (const Case& c : cases) {
        Surface surface(20, 20);
        CUnaidedObject::DrawCanvas(surface, c.spacing, kLine, c.offset, c.flags);
        EXPECT_EQ(litPixels(surface), c.lit) << c.what;
    }
}

TEST(UnaidedObject, CanvasCoversTheClipBoxCountingFromTheOrigin)
{
    Surface surface(40, 40);
    // The expected row runs x from 10 up to 29, so the clip covers 10 up to but not including 30.
    surface.setClip(Region::rectangle(10, 10, 30, 30));
    CUnaidedObject::DrawCanvas(surface, 16, kLine, 0, 1);
    // Rows 0 and 32 fall outside the clip; row 16 is counted from the surface's origin.
    std::set<std::pair<int, int>> expected;
    for (int x = 10; x < 30; ++x)
        expected.insert({x, 16});
    EXPECT_EQ(litPixels(surface), expected);
}

TEST(UnaidedObject, DisplayBmpTurnsTheSourceByAQuarter)
{
    // Off X11 nothing is grabbed: the source keeps its pixels and is turned as it is.
    CUnityBmp source;
    source.m_nWidth = 5;
    source.m_nHeight = 3;
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(source));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.surface()->setPixel(x, y, 0xFF000000u | std::uint32_t(x * 16 + y));
    CUnityBmp target;
    target.m_nWidth = 3;
    target.m_nHeight = 5;
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(target));
    // The check below expects source pixel (x, y) at target (y, 4 − x). Source (0, 0) lands at (0,
    // 4) and (4, 2) at (2, 0), turning the 5 by 3 source into the 3 by 5 target.
    CUnaidedObject::DisplayBmp(source, target, QPoint(0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.surface()->pixel(y, 4 - x), source.surface()->pixel(x, y)) << x << "," << y;

    // A target of the wrong size takes what fits and nothing beyond it.
    CUnityBmp small;
    small.m_nWidth = 2;
    small.m_nHeight = 2;
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(small));
    CUnaidedObject::DisplayBmp(source, small, QPoint(0, 0));
    // The expected pixel fits the turn counted from the small target's bottom row: source (1, 1)
    // lands at column 1, row 2 − 1 − 1 = 0.
    EXPECT_EQ(small.surface()->pixel(1, 0), source.surface()->pixel(1, 1));
}

TEST(UnaidedObject, CopyBitmapOfOnePixel)
{
    const HBITMAP source = DrawingObjects::createBitmap(1, 1);
    DrawingObjects::bitmap(source)->setPixel(0, 0, 0xFF123456u);
    const HBITMAP copy = CopyBitmap(source);
    // CopyBitmap returns a new handle, and the test deletes both the source and the copy when it
    // is done.
    ASSERT_NE(copy, kNoHandle);
    EXPECT_NE(copy, source);
    EXPECT_EQ(DrawingObjects::bitmap(copy)->rect(), QRect(0, 0, 1, 1));
    EXPECT_EQ(DrawingObjects::bitmap(copy)->pixel(0, 0), 0xFF123456u);
    DrawingObjects::bitmap(source)->setPixel(0, 0, 0xFF000000u);
    EXPECT_EQ(DrawingObjects::bitmap(copy)->pixel(0, 0), 0xFF123456u) << "the copy has pixels of its own";
    // An empty handle in gives an empty handle back rather than a bitmap.
    EXPECT_EQ(CopyBitmap(kNoHandle), kNoHandle);
    DrawingObjects::deleteObject(copy);
    DrawingObjects::deleteObject(source);
}

TEST(CapDesktopFrame, OffX11ItSaysWhyAndCapturesNothing)
{
    // An application shown offscreen, as the tests and headless runs are.
    static int argc = 1;
    static char name[] = "common_bitmap_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("offscreen"));
    CapDesktopFrame capture;
    capture.Init();
    EXPECT_FALSE(capture.isReady());
    EXPECT_TRUE(capture.unavailableReason().contains(QLatin1String("X11")))
        << capture.unavailableReason().toStdString();
    // Starting at −1 shows that CaptureFrame writes zeros into all three outputs rather than
    // leaving them untouched.
    int size = -1;
    int width = -1;
    int height = -1;
    EXPECT_EQ(capture.CaptureFrame(&size, &width, &height), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    CUnityBmp target;
    target.m_nWidth = 2;
    target.m_nHeight = 2;
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(target));
    // The surface is filled with a known colour first, so the check after CaptureRegion proves the
    // target is left as it was.
    target.surface()->fill(0x00FF00);
    capture.CaptureRegion(target, 0, 0);
    EXPECT_EQ(target.surface()->colourAt(1, 1), 0x00FF00u);
}

} // namespace
