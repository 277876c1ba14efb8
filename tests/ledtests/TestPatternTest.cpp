/*
 * Tests the CLedTestStc pattern control off-screen. The fixture installs a SimulatedClock, gives
 * the control hooks that count invalidations, answer the frame flag and record sent frames, and
 * sizes it to 40×30. Timer ticks run only inside advance, which moves the clock and then
 * dispatches the queued messages. The helpers read the back buffer pixel by pixel. The cases cover
 * single fills, fade ramps, grids, line scans, crosses, grey-scale columns, out-of-range records
 * and killing the timers.
 */
#include "CLedTestStc.h"

#include "Clock.h"
#include "MessageTarget.h"
#include "TestColours.h"
#include "ThreadMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// A control of a chosen size whose timers run on a simulated clock; ticks are handed to it
// by draining this thread's queue.
class TestPattern : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the control exists, so the control's timers run on the simulated clock
        // from the start.
        Clock::install(&m_clock);
        m_control = std::make_unique<CLedTestStc>();
        CLedTestStc::Hooks hooks;
        hooks.invalidate = [this] { ++m_invalidations; };
        hooks.sendTestFrame = [this] { return m_sendTestFrame; };
        hooks.sendOneFrame = [this](COLORREF colour) { m_sentFrames.push_back(colour); };
        m_control->setHooks(hooks);
        resize(40, 30);
    }
    void TearDown() override
    {
        // The control is destroyed first. Leftover messages are then drained without dispatching,
        // so no tick reaches the dead control, and the clock is uninstalled last.
        m_control.reset();
        Message message;
        while (peekMessage(message)) {
        }
        Clock::install(nullptr);
    }

    void resize(int width, int height)
    {
        m_control->MoveWindow(QRect(0, 0, width, height));
        // The back buffer takes the control's size only when ResizeBuffer runs after the move.
        m_control->ResizeBuffer();
    }

    // Moves the clock on by `step` and runs the ticks that fell due.
    void advance(std::chrono::milliseconds step)
    {
        m_clock.advance(step);
        Message message;
        // Dispatches every message that is queued, which includes the ticks that fell due.
        while (peekMessage(message))
            dispatchMessage(message);
    }

    COLORREF at(int x, int y) const { return m_control->backBuffer().colourAt(x, y); }

    // Every pixel of row y (or column x) has the colour.
    bool rowIs(int y, COLORREF colour) const
    {
        for (int x = 0; x < m_control->backBuffer().width(); ++x)
            if (at(x, y) != colour)
                return false;
        return true;
    }
    bool columnIs(int x, COLORREF colour) const
    {
        for (int y = 0; y < m_control->backBuffer().height(); ++y)
            if (at(x, y) != colour)
                return false;
        return true;
    }
    int pixelsOf(COLORREF colour) const
    {
        int count = 0;
        for (int y = 0; y < m_control->backBuffer().height(); ++y)
            for (int x = 0; x < m_control->backBuffer().width(); ++x)
                count += at(x, y) == colour;
        return count;
    }
    int pixelCount() const { return m_control->backBuffer().width() * m_control->backBuffer().height(); }

    SimulatedClock m_clock;
    std::unique_ptr<CLedTestStc> m_control;
    int m_invalidations = 0;
    bool m_sendTestFrame = false;
    std::vector<COLORREF> m_sentFrames;
};

TEST_F(TestPattern, SingleColourFillsTheWholeBufferAtTheControlsSize)
{
    resize(50, 20);
    EXPECT_EQ(m_control->backBuffer().width(), 50);
    EXPECT_EQ(m_control->backBuffer().height(), 20);
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount()) << "a resized buffer is black";
    m_control->FillColor(0x336699);
    EXPECT_EQ(pixelsOf(0x336699), pixelCount());
    EXPECT_GT(m_invalidations, 0);
}

TEST_F(TestPattern, FadeRampsEachColourUpAndDownOverFiveHundredTwelveTicks)
{
    const COLORREF colours[4] = {TestColours::kRed, TestColours::kWhite, 0, 0};
    // Two colours at 25 ms. Each colour takes 512 ticks: steps 0 to 255 over ticks 1 to 256, then
    // 255 down to 0 over ticks 257 to 512. White starts at tick 513, and red starts again at tick
    // 1025.
    m_control->StartFadeCycle(25, colours, 2);
    EXPECT_TRUE(m_control->isTimerActive(CLedTestStc::TimerFade));
    // Expected colour after tick n (counted from 1): step n-1 of the current colour.
    const std::vector<std::pair<int, COLORREF>> expected = {
        {1, 0x000000},   {2, 0x000001},    {256, 0x0000FF},  {257, 0x0000FF},
        {258, 0x0000FE}, {512, 0x000000},  {513, 0x000000},  {514, 0x010101},
        {769, 0xFFFFFF}, {1024, 0x000000}, {1026, 0x000001}, // red again
    };
    int tick = 0;
    for (const auto& [n, colour] : expected) {
        while (tick < n) {
            // Each 25 ms advance is exactly one tick.
            advance(std::chrono::milliseconds(25));
            ++tick;
        }
        EXPECT_EQ(at(0, 0), colour) << "tick " << n;
        EXPECT_EQ(pixelsOf(colour), pixelCount()) << "tick " << n;
    }
    EXPECT_TRUE(m_sentFrames.empty()) << "no frames to the library without the frame's flag";
}

TEST_F(TestPattern, FadeTakesOnlyTheChannelsOfTheColourAndSendsFramesWhenAsked)
{
    m_sendTestFrame = true;
    const COLORREF colours[4] = {0x000080, 0, 0, 0};
    // Only the channels present in the colour ramp, and they ramp to 0xFF whatever their
    // brightness. With the frame flag on, each of the 256 ticks sends its step colour, so frame 1
    // is step 1.
    m_control->StartFadeCycle(25, colours, 1);
    for (int i = 0; i < 256; ++i)
        advance(std::chrono::milliseconds(25));
    EXPECT_EQ(at(3, 3), 0x0000FF) << "a half-bright red still ramps red to full";
    ASSERT_EQ(m_sentFrames.size(), 256u);
    EXPECT_EQ(m_sentFrames[1], 0x000001u);
    EXPECT_EQ(m_sentFrames.back(), 0x0000FFu);
}

TEST_F(TestPattern, ABusyOwnerGetsOneTickNotABurst)
{
    const COLORREF colours[4] = {TestColours::kGreen, 0, 0, 0};
    m_control->StartFadeCycle(25, colours, 1);
    // 250 ms is ten periods, yet only one tick runs, giving step 0. The next 25 ms gives step 1,
    // which for green is 0x000100.
    advance(std::chrono::milliseconds(250));
    EXPECT_EQ(at(0, 0), 0x000000u) << "step 0 only";
    advance(std::chrono::milliseconds(25));
    EXPECT_EQ(at(0, 0), 0x000100u);
}

TEST_F(TestPattern, GridLinesLieAtTheSpacingAndMoveAndChangeColourEachTick)
{
    const COLORREF colours[4] = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue, 0x202020};
    // The lines are drawn on the rows where y % 10 equals the tick index. Their colour cycles
    // through the three given colours, and every other row is the background clr[3]. Nothing is
    // drawn until the first tick.
    m_control->StartGrid(colours, 3, 10, 100, TESTPARAM::FlagHorizontal);
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount()) << "nothing is drawn before the first tick";
    const COLORREF lineColour[] = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue,
                                   TestColours::kRed};
    for (int tick = 0; tick < 4; ++tick) {
        advance(std::chrono::milliseconds(100));
        for (int y = 0; y < 30; ++y) {
            const bool line = y % 10 == tick;
            EXPECT_TRUE(rowIs(y, line ? lineColour[tick] : 0x202020)) << "tick " << tick << " row " << y;
        }
    }
}

TEST_F(TestPattern, GridVerticalAndDiagonalLines)
{
    const COLORREF colours[4] = {TestColours::kWhite, 0, 0, TestColours::kBlack};
    m_control->StartGrid(colours, 1, 10, 100, TESTPARAM::FlagVertical);
    advance(std::chrono::milliseconds(100));
    for (int x : {0, 10, 20, 30})
        EXPECT_TRUE(columnIs(x, TestColours::kWhite)) << x;
    // Four columns of 30 pixels each, 120 in all, and nothing else is lit.
    EXPECT_EQ(pixelsOf(TestColours::kWhite), 4 * 30);

    m_control->KillTestTimers();
    // KillTestTimers runs first so that only the new grid's timer ticks.
    m_control->StartGrid(colours, 1, 10, 100, TESTPARAM::FlagLeftDiagonal);
    advance(std::chrono::milliseconds(100));
    // From (10, 0) on the top edge towards (0, 10), without its end point.
    for (int t = 0; t < 10; ++t)
        EXPECT_EQ(at(10 - t, t), TestColours::kWhite) << t;
    EXPECT_EQ(at(0, 10), TestColours::kBlack);
    EXPECT_EQ(at(11, 0), TestColours::kBlack);

    m_control->KillTestTimers();
    // With a height of 30, the point (10, 30) is just below the buffer, so the lit pixels start at
    // (9, 29) and t starts at 1.
    m_control->StartGrid(colours, 1, 10, 100, TESTPARAM::FlagRightDiagonal);
    advance(std::chrono::milliseconds(100));
    // From (10, 30) on the bottom edge towards (0, 20).
    for (int t = 1; t < 10; ++t)
        EXPECT_EQ(at(10 - t, 30 - t), TestColours::kWhite) << t;
    EXPECT_EQ(at(0, 20), TestColours::kBlack);
}

TEST_F(TestPattern, BadGridAndFadeRecordsDrawNothingWrong)
{
    struct Case
    {
        const char* name;
        int count;
        int spacing;
        std::vector<int> rows; // rows of the line colour after the first tick
    };
    // Spacing 0 falls back to 16, giving rows 0 and 16. Spacing -5 is expected to light rows 11
    // and 27. A count of 7 draws three lines, and on the first tick all of them are red.
    const std::vector<Case> cases = {
        {"count 0 draws nothing", 0, 10, {}},
        {"spacing 0 uses 16", 1, 0, {0, 16}},
        {"negative spacing uses 16", 1, -5, {11, 27}},
        {"count above three uses three", 7, 10, {0, 10, 20}},
    };
    const COLORREF colours[4] = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue,
                                 TestColours::kBlack};
    for (const Case& c : cases) {
        resize(40, 30);
        m_control->KillTestTimers();
        m_control->StartGrid(colours, c.count, c.spacing, 0, TESTPARAM::FlagHorizontal);
        advance(std::chrono::milliseconds(10)); // a period of 0 runs at the platform's shortest period
        // Each line is a full 40-pixel row, so the red total must equal rows × 40.
        EXPECT_EQ(pixelsOf(TestColours::kRed), static_cast<int>(c.rows.size()) * 40) << c.name;
        for (int y : c.rows)
            EXPECT_TRUE(rowIs(y, TestColours::kRed)) << c.name << " row " << y;
    }

    resize(40, 30);
    m_control->KillTestTimers();
    // A fade with count 0, and one with null colours, both leave the buffer black across several
    // ticks.
    m_control->StartFadeCycle(0, colours, 0);
    advance(std::chrono::milliseconds(10));
    advance(std::chrono::milliseconds(10));
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount()) << "a fade without colours stays black";
    m_control->StartFadeCycle(10, nullptr, 3);
    advance(std::chrono::milliseconds(10));
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount());
}

TEST_F(TestPattern, LineScanCrossMovesDiagonallyAndWrapsAtTheEdges)
{
    // On an 8×6 buffer, the column advances one per tick and wraps after 8, and the row wraps
    // after 6. The row and column share one pixel, so 8 + 6 - 1 = 13 pixels are green.
    resize(8, 6);
    const COLORREF colours[4] = {TestColours::kGreen, 0, 0, 0};
    m_control->StartLineScan(50, colours, 1, TESTPARAM::FlagHorizontal | TESTPARAM::FlagVertical);
    struct Expect
    {
        int x;
        int y;
    };
    // Tick n (from 1): the cross lies at these lines; the row wraps after 6 ticks, the column after 8.
    const std::vector<Expect> positions = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                           {5, 5}, {6, 0}, {7, 1}, {0, 2}, {1, 3}};
    for (std::size_t n = 0; n < positions.size(); ++n) {
        advance(std::chrono::milliseconds(50));
        EXPECT_TRUE(columnIs(positions[n].x, TestColours::kGreen)) << "tick " << n + 1;
        EXPECT_TRUE(rowIs(positions[n].y, TestColours::kGreen)) << "tick " << n + 1;
        EXPECT_EQ(pixelsOf(TestColours::kGreen), 8 + 6 - 1) << "tick " << n + 1;
    }
}

TEST_F(TestPattern, LineScanColoursTrailBehindTheLastOne)
{
    const COLORREF colours[4] = {TestColours::kRed, TestColours::kBlue, 0, 0};
    // The last colour leads at column 0 on the first tick, with red still off to the left. On the
    // next tick red enters at column 0 and blue moves to column 1, lighting 2 × 30 pixels.
    m_control->StartLineScan(50, colours, 2, TESTPARAM::FlagVertical);
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(columnIs(0, TestColours::kBlue));
    EXPECT_EQ(pixelsOf(TestColours::kRed), 0) << "the first colour is still left of the window";
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(columnIs(0, TestColours::kRed));
    EXPECT_TRUE(columnIs(1, TestColours::kBlue));
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount() - 2 * 30);
}

TEST_F(TestPattern, CrossAtTheFixedPoint)
{
    POINT origin;
    // With no line flags, only the single pixel at the point is lit.
    m_control->DrawCross(TestColours::kWhite, &origin, 0);
    EXPECT_EQ(at(0, 0), TestColours::kWhite);
    EXPECT_EQ(pixelsOf(TestColours::kWhite), 1) << "no lines: exactly the lamp at the point";

    POINT point;
    point.x = 10;
    point.y = 20;
    // Each DrawCross replaces what was drawn before, so only the 30 pixels of column 10 are red.
    m_control->DrawCross(TestColours::kRed, &point, TESTPARAM::FlagVertical);
    EXPECT_TRUE(columnIs(10, TestColours::kRed));
    EXPECT_EQ(pixelsOf(TestColours::kRed), 30);

    m_control->DrawCross(TestColours::kRed, &point, TESTPARAM::FlagVertical | TESTPARAM::FlagHorizontal);
    EXPECT_TRUE(rowIs(20, TestColours::kRed));
    // Row 20 adds 40 pixels, and the pixel at the crossing is counted once.
    EXPECT_EQ(pixelsOf(TestColours::kRed), 30 + 40 - 1);

    POINT outside;
    outside.x = 500;
    outside.y = -3;
    // A point outside the buffer, or a null point, leaves the whole buffer black.
    m_control->DrawCross(TestColours::kRed, &outside, TESTPARAM::FlagVertical | TESTPARAM::FlagHorizontal);
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount()) << "a point outside the window lights nothing";
    m_control->DrawCross(TestColours::kRed, nullptr, TESTPARAM::FlagVertical);
    EXPECT_EQ(pixelsOf(TestColours::kBlack), pixelCount());
}

TEST_F(TestPattern, GreyScaleColumnsFollowTheirMode)
{
    // 800 columns fit the widest mode, which changes at 765.
    resize(800, 3);
    struct Column
    {
        int mode;
        int x;
        COLORREF colour;
    };
    // Mode 0 ramps red by column up to 254 and is black at 255. Modes 1 and 2 use green and blue.
    // Mode 3 is grey, and 300 gives 0x2D, which is 300 - 255. Mode 4 is red through 255, then
    // green from 256 to 509, then black. Mode 5 adds blue from 511 to 764.
    const std::vector<Column> columns = {
        {0, 0, 0x000000},   {0, 100, 0x000064}, {0, 254, 0x0000FE}, {0, 255, 0x000000}, {1, 100, 0x006400},
        {2, 100, 0x640000}, {3, 0, 0x000000},   {3, 254, 0xFEFEFE}, {3, 255, 0x000000}, {3, 300, 0x2D2D2D},
        {4, 255, 0x0000FF}, {4, 256, 0x000100}, {4, 509, 0x00FE00}, {4, 510, 0x000000}, {5, 255, 0x0000FF},
        {5, 256, 0x000100}, {5, 509, 0x00FE00}, {5, 510, 0x000000}, {5, 511, 0x010000}, {5, 764, 0xFE0000},
        {5, 765, 0x000000},
    };
    for (const Column& c : columns) {
        // The mode is passed as both arguments, as the grey-scale dialog sends it as both colour
        // and count.
        m_control->DrawGrayScale(static_cast<DWORD>(c.mode), c.mode);
        EXPECT_EQ(at(c.x, 0), c.colour) << "mode " << c.mode << " column " << c.x;
        EXPECT_EQ(at(c.x, 2), c.colour) << "every row is the same";
    }

    m_control->FillColor(0x010203);
    // Mode 6 draws nothing, so the earlier fill stays.
    m_control->DrawGrayScale(6, 6);
    EXPECT_EQ(pixelsOf(0x010203), pixelCount()) << "an unknown mode draws nothing";
}

TEST_F(TestPattern, KillingTheTestTimersStopsEveryPattern)
{
    const COLORREF colours[4] = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue,
                                 TestColours::kBlack};
    m_control->StartGrid(colours, 3, 10, 100, TESTPARAM::FlagHorizontal);
    m_control->StartLineScan(100, colours, 1, TESTPARAM::FlagHorizontal);
    m_control->FillColor(0x123456);
    m_control->KillTestTimers();
    // None of the timer ids 1, 2, 3 or 5 stays active after KillTestTimers.
    for (int id : {1, 2, 3, 5})
        EXPECT_FALSE(m_control->isTimerActive(id)) << id;
    // A full second with no tick leaves the last fill untouched.
    advance(std::chrono::seconds(1));
    EXPECT_EQ(pixelsOf(0x123456), pixelCount());
}

} // namespace
