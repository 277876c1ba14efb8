// The shaped text effects (diagonal moves, zooms, closes and opens, reveals, blinds) played
// in headless windows of wide and tall, even and odd sizes, with picture content (mode 1)
// and text content (mode 2). Each row gives frames at chosen ticks from the effect's
// geometry, the tick its motion completes, the end of its hold and how the item ends.
// Speed 100: one pixel per tick, so the progress equals the tick; stay 3: a hold of 30 ticks
// (9 where the hold scale is a fixed 300); exit effect 4003 (leaving downward, over H + 1
// ticks).
#include "CoordinatePicture.h"
#include "EffectDriver.h"
#include "FrameExpect.h"
#include "TextEffectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace TextEffectGeometryTest {

// Inside this namespace only: the files compiled after this one in a batch do not see them.
using CoordinatePicture::kBack;
using namespace FrameExpect;

namespace {

const Expect kNothing = nothing();

enum class GeometryEnd
{
    Exit,   // the hold hands over to exit effect 4003
    Finish, // the hold ends the item
};

struct GeometrySample
{
    int tick;
    Expect expect;
};

struct GeometryRow
{
    int id;
    QSize size;
    int mode;
    std::vector<GeometrySample> samples;
    int holdStart; // the first tick on which the motion is complete and the hold counts
    GeometryEnd end;
    int holdTicks = 30;
};

const QSize kWide(64, 32);
const QSize kWideOdd(45, 21);
const QSize kTall(21, 45); // r = 45 / 21
const QSize kSquare(100, 100);

// Corner points of a polygon.
Shape points(std::initializer_list<QPointF> corners)
{
    return polygon(std::vector<QPointF>(corners));
}

const std::vector<GeometryRow> kGeometryRows = {
    // Diagonal moves: the picture's top-left corner stands at minus the source point.
    // 64 x 32, r = 2, E = H = 32; margin at least a step: complete at P = 33.
    {4009, kWide, 1, {{10, moved({0, 0, 20, 10}, {-44, -22})}, {32, whole(kWide)}}, 33, GeometryEnd::Exit},
    {4009, kWide, 2, {{10, moved({0, 0, 20, 10}, {-44, -22})}}, 33, GeometryEnd::Exit}, // wide: exit also for
                                                                                        // text
    // 21 x 45, E = W = 21: at P = 5 the source point is (16, trunc(45 - 5r) = 34).
    {4009, kTall, 2, {{5, moved({0, 0, 5, 11}, {-16, -34})}, {21, whole(kTall)}}, 22, GeometryEnd::Finish},
    {4009, kTall, 1, {{5, moved({0, 0, 5, 11}, {-16, -34})}}, 22, GeometryEnd::Exit},
    {4010, kWide, 1, {{10, moved({44, 0, 20, 10}, {44, -22})}}, 33, GeometryEnd::Exit},
    // Tall: the hold is weighed by 300 in place of 1000: 9 ticks.
    {4010, kTall, 2, {{5, moved({16, 0, 5, 11}, {16, -34})}}, 22, GeometryEnd::Finish, 9},
    {4010, kTall, 1, {{5, moved({16, 0, 5, 11}, {16, -34})}, {21, whole(kTall)}}, 22, GeometryEnd::Exit, 9},
    // 45 x 21, r = 45 / 21, E = 21; margin more than a step: complete at P = 23.
    {4011,
     kWideOdd,
     1,
     {{5, moved({0, 16, 11, 5}, {-34, 16})}, {21, whole(kWideOdd)}},
     23,
     GeometryEnd::Exit},
    {4011, kTall, 2, {{5, moved({0, 34, 5, 11}, {-16, 34})}}, 23, GeometryEnd::Finish},
    {4012, kWide, 2, {{10, moved({44, 22, 20, 10}, {44, 22})}, {32, whole(kWide)}}, 34, GeometryEnd::Finish},
    {4012, kTall, 1, {{5, moved({16, 34, 5, 11}, {16, 34})}}, 23, GeometryEnd::Exit},

    // Zooms: the whole picture scaled into the rectangle; complete once P - E > 1.
    {4013, kWide, 1, {{8, scaled({16, 8, 32, 16})}, {16, whole(kWide)}}, 18, GeometryEnd::Exit},
    // Tall text content: uncovered in place, then the item finishes (it does not zoom again).
    {4013, kTall, 2, {{4, inPlace({{6, 13, 8, 17}})}}, 12, GeometryEnd::Finish},
    {4014, kWide, 1, {{4, scaled({8, 4, 48, 24})}, {16, kNothing}, {17, kNothing}}, 18, GeometryEnd::Exit},
    // Text: the page (blank for text content) as backdrop, the strip's rectangle in place.
    {4014, kTall, 2, {{4, inPlace({{4, 8, 13, 27}})}}, 12, GeometryEnd::Finish},
    {4015, kWide, 1, {{16, scaled({0, 0, 32, 16})}, {32, whole(kWide)}}, 34, GeometryEnd::Exit},
    {4015, kWide, 2, {{16, scaled({0, 0, 32, 16})}}, 34, GeometryEnd::Finish},
    // Wide picture content: the held steps show the page, then the exit runs.
    {4016, kWide, 1, {{16, scaled({32, 0, 32, 16})}, {40, whole(kWide)}}, 34, GeometryEnd::Exit},
    {4016, kTall, 1, {{7, scaled({14, 0, 7, 15})}}, 23, GeometryEnd::Exit},
    {4017, kWideOdd, 2, {{7, scaled({0, 14, 15, 7})}}, 23, GeometryEnd::Finish},
    {4017, kTall, 1, {{7, scaled({0, 30, 7, 15})}, {21, whole(kTall)}}, 23, GeometryEnd::Exit},
    {4018, kWide, 1, {{16, scaled({32, 16, 32, 16})}}, 34, GeometryEnd::Exit},
    {4018, kTall, 2, {{7, scaled({14, 30, 7, 15})}}, 23, GeometryEnd::Finish},

    // Closes and opens: E = W / 2 or H / 2; complete at P = E + 2. Odd sizes leave the middle
    // column (row) uncovered by the closes and the last one by the opens.
    {4019,
     kWideOdd,
     1,
     {{5, inPlace({{40, 0, 5, 21}, {0, 0, 5, 21}})},
      {22, inPlace({{23, 0, 22, 21}, {0, 0, 22, 21}})},
      {30, inPlace({{23, 0, 22, 21}, {0, 0, 22, 21}})}},
     24,
     GeometryEnd::Exit},
    {4019, kWideOdd, 2, {{22, inPlace({{23, 0, 22, 21}, {0, 0, 22, 21}})}}, 24, GeometryEnd::Finish},
    {4020, kWideOdd, 1, {{10, inPlace({{0, 11, 45, 10}, {0, 0, 45, 10}})}}, 12, GeometryEnd::Exit},
    {4021,
     kWideOdd,
     1,
     {{5, inPlace({{17, 0, 5, 21}, {22, 0, 5, 21}})}, {22, inPlace({{0, 0, 44, 21}})}},
     24,
     GeometryEnd::Exit},
    {4021, kTall, 2, {{10, inPlace({{0, 0, 20, 45}})}}, 12, GeometryEnd::Finish},
    {4022,
     kWideOdd,
     2,
     {{4, inPlace({{0, 6, 45, 8}})}, {10, inPlace({{0, 0, 45, 20}})}},
     12,
     GeometryEnd::Finish},

    // Diamond, circle and rectangle reveals; cx = W / 2, cy = H / 2.
    // The in-to-out shapes show the page in modes 1 and 2; with text content the page is
    // blank, so they show nothing until the item ends.
    // 4023: complete at P = cx + cy + 2; wide areas exit also with text content.
    {4023, kWide, 1, {{10, inside(points({{32, 6}, {42, 16}, {32, 26}, {22, 16}}))}}, 50, GeometryEnd::Exit},
    {4023, kWide, 2, {{10, kNothing}}, 50, GeometryEnd::Exit},
    {4023, kTall, 2, {{7, kNothing}}, 34, GeometryEnd::Finish},
    {4023,
     kTall,
     1,
     {{33, inside(points({{10, -11}, {43, 22}, {10, 55}, {-23, 22}}))}},
     34,
     GeometryEnd::Exit},
    // 4024: the blank strip through a shrinking diamond over the page; complete at E + 2.
    {4024, kWide, 1, {{6, outside(points({{32, 6}, {52, 16}, {32, 26}, {12, 16}}))}}, 18, GeometryEnd::Exit},
    {4024, kTall, 1, {{4, outside(points({{10, 8}, {16, 22}, {10, 35}, {4, 22}}))}}, 12, GeometryEnd::Exit},
    {4024, kTall, 2, {{4, kNothing}}, 12, GeometryEnd::Exit}, // text content: the blank page through the page
    // 4025: wide completes past the half-diagonal sqrt(32^2 + 16^2) = 35.8 + 1: P = 37.
    {4025, kWide, 1, {{10, inside(ellipse(22, 6, 42, 26))}, {36, whole(kWide)}}, 37, GeometryEnd::Exit},
    // Tall completes at cy + 2 = 24 with the corners never shown.
    {4025, kTall, 1, {{23, inside(ellipse(-13, -1, 33, 45))}}, 24, GeometryEnd::Exit},
    {4025, kTall, 2, {{23, kNothing}}, 24, GeometryEnd::Finish},
    // 4026: complete at P = cy + 2 (wide) or cx + 2 (tall), no margin test.
    {4026, kWide, 1, {{6, outside(ellipse(22, 6, 42, 26))}}, 18, GeometryEnd::Exit},
    {4026, kTall, 1, {{4, outside(ellipse(4, 16, 16, 28))}}, 12, GeometryEnd::Exit},
    {4026, kTall, 2, {{4, kNothing}, {11, kNothing}}, 12, GeometryEnd::Finish},
    {4027, kWide, 2, {{5, inPlace({{22, 11, 20, 10}})}, {16, whole(kWide)}}, 18, GeometryEnd::Finish},
    {4027, kTall, 1, {{4, inPlace({{6, 13, 8, 17}})}}, 12, GeometryEnd::Exit},
    {4028, kWide, 1, {{5, inPlace({{10, 5, 44, 22}})}, {16, kNothing}}, 18, GeometryEnd::Exit},
    {4028, kTall, 2, {{4, inPlace({{4, 8, 13, 27}})}}, 12, GeometryEnd::Finish},

    // Cross, ellipse and triangle reveals.
    {4029,
     kWide,
     1,
     {{5, inPlace({{27, 0, 10, 32}, {0, 11, 64, 10}})}, {16, whole(kWide)}},
     18,
     GeometryEnd::Exit},
    {4029, kTall, 2, {{4, inPlace({{6, 0, 8, 45}, {0, 18, 21, 8}})}}, 12, GeometryEnd::Finish},
    {4030,
     kWide,
     1,
     {{5, inPlace({{10, 0, 44, 32}, {0, 5, 64, 22}})}, {16, kNothing}},
     18,
     GeometryEnd::Exit},
    {4030, kTall, 2, {{4, inPlace({{0, 8, 21, 27}, {4, 0, 13, 45}})}}, 12, GeometryEnd::Finish},
    // 4031: complete once P passes the half-diagonal by more than a step: 37 wide, 26 tall.
    {4031, kWide, 1, {{8, inside(ellipse(16, 8, 48, 24))}}, 37, GeometryEnd::Exit},
    {4031, kTall, 1, {{4, inside(ellipse(6, 13, 14, 30))}}, 26, GeometryEnd::Exit},
    {4031, kWide, 2, {{8, kNothing}}, 37, GeometryEnd::Finish},
    // 4032: the page through the previous step's clip: the picture shows between the first
    // ellipse (the inscribed one) and the present one.
    {4032, kWide, 1, {{6, outside(ellipse(12, 6, 52, 26), ellipse(0, 0, 64, 32))}}, 18, GeometryEnd::Exit},
    {4032, kTall, 1, {{4, outside(ellipse(4, 8, 16, 35), ellipse(0, 0, 20, 44))}}, 12, GeometryEnd::Exit},
    // 4033 in a square: complete at P = cx + cy + 2 = 102, the top corners still hidden.
    {4033, kSquare, 1, {{101, inside(points({{50, -51}, {151, 151}, {-51, 151}}))}}, 102, GeometryEnd::Exit},
    {4033, kWide, 1, {{10, inside(points({{32, 6}, {52, 26}, {12, 26}}))}}, 50, GeometryEnd::Exit},
    {4033, kWide, 2, {{10, kNothing}}, 50, GeometryEnd::Finish},
    {4034,
     kWide,
     1,
     {{6, outside(points({{32, 6}, {52, 26}, {12, 26}}), points({{32, 0}, {64, 32}, {0, 32}}))}},
     18,
     GeometryEnd::Exit},
    {4034, kTall, 2, {{4, kNothing}}, 12, GeometryEnd::Finish},

    // Blinds: slats of 16 pixels, count + 1 of them; complete at P = 18 whatever the size.
    {4035,
     QSize(45, 40),
     1,
     {{5, inPlace({{0, 0, 45, 5}, {0, 16, 45, 5}, {0, 32, 45, 5}})}, {16, whole({45, 40})}},
     18,
     GeometryEnd::Exit},
    {4035,
     QSize(45, 40),
     2,
     {{5, inPlace({{0, 0, 45, 5}, {0, 16, 45, 5}, {0, 32, 45, 5}})}},
     18,
     GeometryEnd::Finish},
    {4036,
     QSize(40, 21),
     2,
     {{5, inPlace({{0, 0, 5, 21}, {16, 0, 5, 21}, {32, 0, 5, 21}})}},
     18,
     GeometryEnd::Finish},
    {4036,
     QSize(40, 21),
     1,
     {{12, inPlace({{0, 0, 12, 21}, {16, 0, 12, 21}, {32, 0, 8, 21}})}},
     18,
     GeometryEnd::Exit},
};

WINDOWEFFECTBLOCK geometryItem(int id, const QSize& size, int mode)
{
    return EffectDriver::pictureItem(id, mode, CoordinatePicture::make(size.width(), size.height()));
}

TEST(TextEffectGeometry, FramesFollowTheShapeOfEachStep)
{
    for (const GeometryRow& row : kGeometryRows) {
        SCOPED_TRACE(EffectDriver::rowName(row.id, row.size, row.mode));
        EffectDriver driver(row.size);
        driver.play(geometryItem(row.id, row.size, row.mode));
        for (const GeometrySample& sample : row.samples) {
            ASSERT_TRUE(driver.tickTo(sample.tick));
            EXPECT_TRUE(frameShows(driver.frame(), sample.expect)) << "tick " << sample.tick;
        }
    }
}

TEST(TextEffectGeometry, MotionCompletesHoldsAndEndsOnItsTicks)
{
    for (const GeometryRow& row : kGeometryRows) {
        SCOPED_TRACE(EffectDriver::rowName(row.id, row.size, row.mode));
        EffectDriver driver(row.size);
        driver.play(geometryItem(row.id, row.size, row.mode));
        const TextEffectState& state = driver.window().state();
        ASSERT_TRUE(driver.tickTo(row.holdStart - 1));
        EXPECT_EQ(state.m_nHoldCount, 0) << "held before the motion is complete";
        ASSERT_TRUE(driver.tickTo(row.holdStart));
        EXPECT_EQ(state.m_nHoldCount, 1) << "the motion is not complete";
        const int holdEnd = row.holdStart + row.holdTicks - 1;
        ASSERT_TRUE(driver.tickTo(holdEnd - 1));
        EXPECT_EQ(state.m_bExitPhase, 0);
        if (row.end == GeometryEnd::Finish) {
            EXPECT_EQ(driver.runUntilEnd(holdEnd + 500), holdEnd) << "the hold does not end the item";
            continue;
        }
        ASSERT_TRUE(driver.tickTo(holdEnd));
        EXPECT_EQ(state.m_bExitPhase, 1) << "no exit phase after the hold";
        EXPECT_EQ(state.m_nPos, 0);
        // The first exit step: the content one row down from its place at the centre.
        ASSERT_TRUE(driver.tickTo(holdEnd + 1));
        const int cx = row.size.width() / 2;
        const int cy = row.size.height() / 2;
        EXPECT_EQ(CoordinatePicture::decode(driver.frame().pixel(cx, cy)), QPoint(cx, cy - 1));
        EXPECT_EQ(driver.runUntilEnd(holdEnd + 500), holdEnd + 1 + row.size.height()) << "exit 4003";
        EXPECT_FALSE(driver.tick()) << "the frame timer runs on after the item ended";
    }
}

TEST(TextEffectGeometry, OtherPictureModesDrawNothingAndStillEnd)
{
    std::set<int> ids;
    for (const GeometryRow& row : kGeometryRows)
        ids.insert(row.id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        for (const QSize& size : {kWide, kTall}) {
            EffectDriver driver(size);
            WINDOWEFFECTBLOCK effect = geometryItem(id, size, 1);
            effect.nPictureMode = 3;
            driver.play(effect);
            EXPECT_GT(driver.runUntilEnd(1000), 0) << size.width() << "x" << size.height();
            EXPECT_TRUE(frameShows(driver.frame(), kNothing));
        }
    }
}

TEST(TextEffectGeometry, EmptyAreasStillEnd)
{
    std::set<int> ids;
    for (const GeometryRow& row : kGeometryRows)
        ids.insert(row.id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        for (const QSize size : {QSize(0, 0), QSize(0, 20), QSize(20, 0)}) {
            EffectDriver driver(size);
            driver.play(geometryItem(id, QSize(4, 4), 1));
            EXPECT_GT(driver.runUntilEnd(2000), 0) << size.width() << "x" << size.height();
        }
    }
}

// The triangle in a 100 x 100 square at one pixel per tick starts its hold at P = 102,
// 52 pixels wide at the top edge.
TEST(TextEffectGeometry, TriangleHoldsWithTheTopCornersHidden)
{
    EffectDriver driver(kSquare);
    driver.play(geometryItem(4033, kSquare, 1));
    ASSERT_TRUE(driver.tickTo(102));
    ASSERT_EQ(driver.window().state().m_nHoldCount, 1);
    int shown = 0;
    for (int x = 0; x < 100; ++x)
        shown += CoordinatePicture::decode(driver.frame().pixel(x, 0)) == QPoint(x, 0);
    EXPECT_EQ(shown, 52);
}

// With stay 1 the diagonal move from the top-right corner holds 3 ticks in a tall area
// (100 x 3 >= 300 x 1) and 10 in a wide one.
TEST(TextEffectGeometry, TopRightDiagonalHoldsByAFixedScaleWhenTall)
{
    for (const auto& [size, holdStart, holdTicks] : {std::tuple{kTall, 22, 3}, std::tuple{kWide, 33, 10}}) {
        EffectDriver driver(size);
        WINDOWEFFECTBLOCK effect = geometryItem(4010, size, 2);
        effect.nStay = 1;
        driver.play(effect);
        EXPECT_EQ(driver.runUntilEnd(500), holdStart + holdTicks - 1) << size.width() << "x" << size.height();
    }
}

// The effects need no window: a step is a function of the shared state.
TEST(TextEffectGeometry, AnEffectStepRunsOnTheStateAloneAndSaysWhatComesNext)
{
    for (const int mode : {1, 2}) {
        TextEffectState state;
        state.m_effect.nPictureMode = mode;
        state.m_effect.nSpeed = 100;
        state.m_effect.nStay = 0;
        state.m_nHoldScale = 1000;
        state.m_rcWindow = QRect(0, 0, 9, 5);
        state.CreateBuffers(QSize(9, 5), Surface::Format::Opaque);
        state.m_bExitPhase = 0;
        const TextEffectFunction closeHorizontal = findTextEffect(4019);
        ASSERT_NE(closeHorizontal, nullptr);
        std::vector<EffectNext> steps;
        for (int P = 1; P <= 7; ++P) {
            state.m_nPos = P;
            steps.push_back(closeHorizontal(state));
        }
        // E = 4: drawn up to P = 5, complete at 6, where a stay of 0 ends the hold at once:
        // picture content goes to the exit phase, whose first step runs the exit effect;
        // text content finishes.
        const std::vector<EffectNext> wanted =
            mode == 1 ? std::vector<EffectNext>{EffectNext::GoOn, EffectNext::GoOn, EffectNext::GoOn,
                                                EffectNext::GoOn, EffectNext::GoOn, EffectNext::Hold,
                                                EffectNext::Exit}
                      : std::vector<EffectNext>{EffectNext::GoOn,  EffectNext::GoOn, EffectNext::GoOn,
                                                EffectNext::GoOn,  EffectNext::GoOn, EffectNext::Finish,
                                                EffectNext::Finish};
        EXPECT_EQ(steps, wanted) << "mode " << mode;
    }
}

} // namespace

} // namespace TextEffectGeometryTest

std::set<int> geometryRowIds()
{
    std::set<int> ids;
    for (const auto& row : TextEffectGeometryTest::kGeometryRows)
        ids.insert(row.id);
    return ids;
}
