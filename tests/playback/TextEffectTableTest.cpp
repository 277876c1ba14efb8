// Every text effect played in a headless window, one table row per effect id: the static
// display, moves and scans here; the shaped effects in TextEffectGeometryTest.cpp.
#include "TextEffectTable.h"
#include "CoordinatePicture.h"
#include "DrawingObjects.h"
#include "EffectCatalogue.h"
#include "EffectDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

// The ids of the geometry table (TextEffectGeometryTest.cpp) and of the cycle table
// (TextEffectCycleTest.cpp).
std::set<int> geometryRowIds();
std::set<int> cycleRowIds();

namespace {

constexpr int W = 64;
constexpr int H = 32;
constexpr int kHoldTicks = 30; // speed 100, stay 3: 100 x 30 >= 1000 x 3
constexpr int kStatic = 4000;

// Where the content shows in a frame: the frame area it covers and frame - picture position.
struct Shown
{
    QRect visible;
    QPoint offset;
};

const Shown kWhole{QRect(0, 0, W, H), QPoint(0, 0)};

struct EffectRow
{
    int id;
    Shown firstFrame;      // tick 1 (progress 1 pixel)
    int holdStartTick;     // first tick that shows the finished picture and holds it
    int endTick;           // tick of the item-finished message with picture content
    Shown exitFirstFrame;  // first tick of the exit phase (exit effect 4003: leaving downward)
    bool textModeFinishes; // with text-string content the hold ends the item, without exit
};

// A 64 x 32 window at speed 100 (1 pixel per tick), stay 3, exit effect 4003. The static
// display has tests of its own below.
const EffectRow kRows[] = {
    // The move to the left always leaves to the left: exit frame shifted left by one.
    {4001, {QRect(63, 0, 1, 32), QPoint(63, 0)}, 65, 159, {QRect(0, 0, 63, 32), QPoint(-1, 0)}, false},
    {4002, {QRect(0, 0, 1, 32), QPoint(-63, 0)}, 66, 128, {QRect(0, 1, 64, 31), QPoint(0, 1)}, false},
    {4003, {QRect(0, 0, 64, 1), QPoint(0, -31)}, 34, 96, {QRect(0, 1, 64, 31), QPoint(0, 1)}, false},
    {4004, {QRect(0, 31, 64, 1), QPoint(0, 31)}, 34, 96, {QRect(0, 1, 64, 31), QPoint(0, 1)}, false},
    {4005, {QRect(63, 0, 1, 32), QPoint(0, 0)}, 66, 128, {QRect(0, 1, 64, 31), QPoint(0, 1)}, true},
    {4006, {QRect(0, 0, 1, 32), QPoint(0, 0)}, 66, 128, {QRect(0, 1, 64, 31), QPoint(0, 1)}, true},
    {4007, {QRect(0, 0, 64, 1), QPoint(0, 0)}, 34, 96, {QRect(0, 1, 64, 31), QPoint(0, 1)}, true},
    {4008, {QRect(0, 31, 64, 1), QPoint(0, 0)}, 34, 96, {QRect(0, 1, 64, 31), QPoint(0, 1)}, true},
};

enum class Content
{
    Picture, // picture mode 1: the window-size page
    Text,    // picture mode 2: the content-size strip (here the picture as its background)
};

WINDOWEFFECTBLOCK tableItem(int id, Content content)
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = EffectId::MoveDown;
    effect.crBack = CoordinatePicture::kBack;
    effect.crText = 0xFFFFFF;
    effect.hPicture = CoordinatePicture::make(W, H);
    effect.bBackPicture = 1;
    effect.nPictureMode = content == Content::Picture ? 1 : 2;
    effect.nPictureFit = content == Content::Picture ? 4 : 2; // own size / stretched to the window
    effect.nSpeed = 100;
    effect.nStay = 3;
    return effect;
}

class TextEffectTable : public ::testing::Test
{
protected:
    EffectDriver driver{QSize(W, H)};

    void tickTo(int tick)
    {
        while (driver.ticks() < tick)
            ASSERT_TRUE(driver.tick()) << "the frame timer stopped at tick " << driver.ticks();
    }
};

TEST_F(TextEffectTable, EveryEffectIdHasARowAndEveryRowAnEffect)
{
    std::set<int> rowIds = geometryRowIds();
    rowIds.merge(cycleRowIds());
    rowIds.insert(kStatic);
    for (const EffectRow& row : kRows)
        rowIds.insert(row.id);
    for (int id : rowIds)
        EXPECT_NE(findTextEffect(id), nullptr) << id;
    for (const TextEffect& effect : textEffects()) {
        if (effect.id >= EffectId::Countdown && effect.id <= EffectId::AnalogClock)
            continue; // clocks, dates and countdowns never end: ClockEffectsTest plays them
        if (effect.id == EffectId::EffectFile)
            continue; // effect files: EffectFileTest plays them
        EXPECT_EQ(rowIds.count(effect.id), 1u) << "effect " << effect.id << " has no row";
    }
}

// The catalogue the panels' effect lists are taken from: the ids with a key are the
// transitions, one after another from 4000 in the list's order, and every id it names is
// one the window draws.
TEST(EffectCatalogue, TheKeyedEffectsAreTheTransitionsInListOrder)
{
    int listed = 0;
    int previous = 0;
    std::set<int> named;
    for (const EffectCatalogue::Entry& entry : EffectCatalogue::entries()) {
        EXPECT_GT(entry.id, previous) << "ids ascend";
        previous = entry.id;
        named.insert(entry.id);
        EXPECT_EQ(EffectCatalogue::keyOf(entry.id), entry.key);
        if (entry.key) {
            EXPECT_EQ(entry.id, 4000 + listed) << entry.key;
            ++listed;
        }
    }
    EXPECT_EQ(listed, 55);
    for (int id = 3990; id <= 4210; ++id)
        EXPECT_EQ(named.count(id) == 1, findTextEffect(id) != nullptr) << id;
    const struct
    {
        int id;
        const char* key;
    } rows[] = {{4000, "IS_SHOWSTATIC"},
                {4018, "IS_ZOOM_RIGHTBOT_TO_MTOLEFTTOP"},
                {4041, "IS_MOSAIC_BIT"},
                {4043, "IS_FADE_IN"},
                {4054, "IS_RADAR_8"}};
    for (const auto& row : rows)
        EXPECT_STREQ(EffectCatalogue::keyOf(row.id), row.key);
    for (const int id : {4055, 4056, 4100, 4104, 4200, 3999, 4057})
        EXPECT_EQ(EffectCatalogue::keyOf(id), nullptr) << id;
}

TEST_F(TextEffectTable, FirstFrameShowsOnePixelOfContentAtTheEnteringEdge)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        driver.play(tableItem(row.id, Content::Picture));
        tickTo(1);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), row.firstFrame.visible, row.firstFrame.offset));
    }
}

TEST_F(TextEffectTable, EntryMovesContentRigidlyAndNeverShrinksIt)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        driver.play(tableItem(row.id, Content::Picture));
        int lastCount = 0;
        for (int tick = 1; tick < row.holdStartTick; ++tick) {
            tickTo(tick);
            std::set<std::pair<int, int>> offsets;
            int count = 0;
            const QImage& frame = driver.frame();
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (const auto at = CoordinatePicture::decode(frame.pixel(x, y))) {
                        offsets.insert({x - at->x(), y - at->y()});
                        ++count;
                    }
            ASSERT_EQ(offsets.size(), 1u) << "tick " << tick << ": content torn";
            ASSERT_GE(count, lastCount) << "tick " << tick;
            lastCount = count;
        }
    }
}

TEST_F(TextEffectTable, FinishedPictureEqualsTheStaticContentThroughTheHold)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        driver.play(tableItem(row.id, Content::Picture));
        tickTo(row.holdStartTick - 1);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), kWhole.visible, kWhole.offset))
            << "last entry step";
        tickTo(row.holdStartTick + kHoldTicks - 1);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), kWhole.visible, kWhole.offset)) << "end of hold";
        EXPECT_EQ(driver.window().state().m_bExitPhase, 1);
    }
}

TEST_F(TextEffectTable, ExitPhaseStartsAfterTheHoldAndTheItemEndsOnItsTick)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        driver.play(tableItem(row.id, Content::Picture));
        tickTo(row.holdStartTick + kHoldTicks);
        EXPECT_TRUE(
            CoordinatePicture::shows(driver.frame(), row.exitFirstFrame.visible, row.exitFirstFrame.offset));
        EXPECT_EQ(driver.runUntilEnd(1000), row.endTick);
        const HeadlessPlatform::Post& done = driver.platform().posts().back();
        EXPECT_EQ(done.threadId, EffectDriver::kCallerThread);
        EXPECT_EQ(done.message, 1124u);
        EXPECT_EQ(done.wParam, std::uintptr_t(driver.window().GetSafeHwnd()));
        EXPECT_EQ(done.lParam, 0);
        EXPECT_FALSE(driver.tick()) << "the frame timer runs on after the item ended";
    }
}

// The static display shows the whole picture from the first frame on; with a stay it ends
// once held for it (tick 30: 100 x 30 >= 1000 x 3), without an exit effect, so the window's
// next item comes.
TEST_F(TextEffectTable, TheStaticDisplayIsHeldForItsStayAndThenEnds)
{
    for (const Content content : {Content::Picture, Content::Text}) {
        SCOPED_TRACE(content == Content::Picture ? "picture" : "text");
        driver.play(tableItem(kStatic, content));
        for (int tick : {1, 15, kHoldTicks - 1}) {
            tickTo(tick);
            EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), kWhole.visible, kWhole.offset)) << tick;
            EXPECT_EQ(driver.window().state().m_bExitPhase, 0) << tick;
        }
        ASSERT_EQ(driver.runUntilEnd(1000), kHoldTicks);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), kWhole.visible, kWhole.offset))
            << "the last frame stays until the next item";
        const HeadlessPlatform::Post& done = driver.platform().posts().back();
        EXPECT_EQ(done.threadId, EffectDriver::kCallerThread);
        EXPECT_EQ(done.message, 1124u);
        EXPECT_FALSE(driver.tick()) << "the frame timer runs on after the item ended";
    }
}

// Without a stay (windows whose items have none) the static display stays until stopped.
TEST_F(TextEffectTable, TheStaticDisplayWithoutAStayStaysUntilStopped)
{
    WINDOWEFFECTBLOCK effect = tableItem(kStatic, Content::Picture);
    effect.nStay = 0;
    driver.play(effect);
    for (int tick : {1, 50, 400}) {
        tickTo(tick);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), kWhole.visible, kWhole.offset)) << tick;
    }
    EXPECT_EQ(driver.runUntilEnd(1000), -1);
    EXPECT_EQ(driver.window().state().m_bExitPhase, 0);
}

TEST_F(TextEffectTable, WithTextContentScansFinishWhenTheHoldEndsAndMovesStillExit)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        driver.play(tableItem(row.id, Content::Text));
        tickTo(1);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), row.firstFrame.visible, row.firstFrame.offset));
        const int holdEnd = row.holdStartTick + kHoldTicks - 1;
        EXPECT_EQ(driver.runUntilEnd(1000), row.textModeFinishes ? holdEnd : row.endTick);
    }
}

TEST_F(TextEffectTable, OtherPictureModesDrawNothingButStillReachTheExitPhase)
{
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(row.id);
        WINDOWEFFECTBLOCK effect = tableItem(row.id, Content::Picture);
        effect.nPictureMode = 3;
        driver.play(effect);
        tickTo(row.holdStartTick + kHoldTicks);
        EXPECT_EQ(driver.window().state().m_bExitPhase, 1);
        EXPECT_TRUE(CoordinatePicture::shows(driver.frame(), QRect(), QPoint()));
        // The exit step with no source draws nothing and still ends on its tick.
        EXPECT_EQ(driver.runUntilEnd(1000), row.endTick);
    }
}

} // namespace
