/*
 * Tests window timers. setTimer and killTimer act on a handle from registerTarget, and each tick
 * arrives as WM_TIMER in the queue of the thread that set the timer. The SimulatedTimers fixture
 * installs a SimulatedClock before it registers its window and removes it only after
 * unregistering, so time moves only through advance and each tick can be checked to the
 * millisecond. The last test installs no clock and waits for a real tick.
 */
#include "Timers.h"
#include "Clock.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadMessages.h"

#include <gtest/gtest.h>

namespace {

// Timers of a window on this thread, driven by a simulated clock.
class SimulatedTimers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before any timer is set, so deadlines are counted in simulated time from zero.
        Clock::install(&m_clock);
        // The target answers every message with 0; only its handle matters.
        m_window =
            registerTarget(std::make_shared<FunctionTarget>([](const Message&) { return LResult(0); }));
    }
    void TearDown() override
    {
        // Unregistering first stops the window's timers while the clock they read is still
        // installed.
        unregisterTarget(m_window);
        Clock::install(nullptr);
    }

    // Takes every message now pending and returns the timer ids of the ticks among them.
    std::vector<WParam> ticks()
    {
        std::vector<WParam> ids;
        Message message;
        // Drains every pending message and drops those that are not ticks, so the next check
        // starts from an empty queue.
        while (peekMessage(message)) {
            if (message.message == WM_TIMER) {
                EXPECT_EQ(message.window, m_window);
                ids.push_back(message.wParam);
            }
        }
        return ids;
    }

    SimulatedClock m_clock;
    Handle m_window = kNoHandle;
};

} // namespace

TEST_F(SimulatedTimers, TicksOncePerPeriod)
{
    ASSERT_TRUE(setTimer(m_window, 1, std::chrono::milliseconds(60)));
    EXPECT_TRUE(ticks().empty());
    // At 59 ms nothing is due. The tick comes at exactly 60 ms, and a second look finds nothing
    // more.
    m_clock.advance(std::chrono::milliseconds(59));
    EXPECT_TRUE(ticks().empty());
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});
    EXPECT_TRUE(ticks().empty());
    m_clock.advance(std::chrono::milliseconds(60));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});
}

TEST_F(SimulatedTimers, AnOwnerBusyForTenPeriodsGetsOneTick)
{
    ASSERT_TRUE(setTimer(m_window, 1, std::chrono::milliseconds(50)));
    // 520 ms covers ten periods, yet only one tick is pending: missed periods fold into one and do
    // not pile up.
    m_clock.advance(std::chrono::milliseconds(500) + std::chrono::milliseconds(20));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});
    // The next tick keeps the schedule: at 550 ms, not 50 ms after the late one.
    m_clock.advance(std::chrono::milliseconds(29));
    EXPECT_TRUE(ticks().empty());
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});
}

TEST_F(SimulatedTimers, PostedMessagesComeBeforeTicks)
{
    ASSERT_TRUE(setTimer(m_window, 3, std::chrono::milliseconds(10)));
    m_clock.advance(std::chrono::milliseconds(10));
    // The tick is already due when this post is made, yet the posted message comes out first.
    ASSERT_EQ(postMessage(m_window, WM_USER, 0, 0), PostResult::Posted);
    Message message;
    ASSERT_TRUE(peekMessage(message, PeekMode::NoRemove));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(peekMessage(message));
    ASSERT_TRUE(peekMessage(message, PeekMode::NoRemove));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(ticks(), std::vector<WParam>{3}) << "looking without removing leaves the tick";
}

TEST_F(SimulatedTimers, ResettingRestartsThePeriodAndKillingDropsAPendingTick)
{
    ASSERT_TRUE(setTimer(m_window, 1, std::chrono::milliseconds(100)));
    ASSERT_TRUE(setTimer(m_window, 2, std::chrono::milliseconds(100)));
    m_clock.advance(std::chrono::milliseconds(80));
    // Setting id 1 again at 80 ms moves its next tick to 180 ms, while id 2 is still due at 100
    // ms. So the tick at 100 ms is only id 2's, and the one at 180 ms is only id 1's.
    ASSERT_TRUE(setTimer(m_window, 1, std::chrono::milliseconds(100))); // same id: replaced, not added
    m_clock.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks(), std::vector<WParam>{2});
    m_clock.advance(std::chrono::milliseconds(80));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});

    // At 280 ms, id 2 is due (from 200 ms) and id 1 is due (at 280 ms). The kill removes id 2's
    // pending tick, and a second kill finds no timer and fails.
    m_clock.advance(std::chrono::milliseconds(100)); // both due
    EXPECT_TRUE(killTimer(m_window, 2));
    EXPECT_FALSE(killTimer(m_window, 2));
    EXPECT_EQ(ticks(), std::vector<WParam>{1});
}

TEST_F(SimulatedTimers, TimersOfAnUnregisteredWindowStop)
{
    const Handle other =
        registerTarget(std::make_shared<FunctionTarget>([](const Message&) { return LResult(0); }));
    ASSERT_TRUE(setTimer(other, 1, std::chrono::milliseconds(10)));
    // From here the handle is dead: it gets no ticks, and setTimer refuses it just as it refuses
    // kNoHandle.
    EXPECT_TRUE(unregisterTarget(other));
    m_clock.advance(std::chrono::seconds(1));
    Message message;
    EXPECT_FALSE(peekMessage(message));
    EXPECT_FALSE(setTimer(other, 1, std::chrono::milliseconds(10)));
    EXPECT_FALSE(setTimer(kNoHandle, 1, std::chrono::milliseconds(10)));
}

TEST(Timers, AWaitingOwnerWakesForATickOnTheSystemClock)
{
    const Handle window =
        registerTarget(std::make_shared<FunctionTarget>([](const Message&) { return LResult(0); }));
    // With no clock installed, getMessage blocks until a real 10 ms tick arrives; 30 s is only an
    // upper bound.
    ASSERT_TRUE(setTimer(window, 9, std::chrono::milliseconds(10)));
    Message message;
    ASSERT_EQ(getMessage(message, std::chrono::seconds(30)), GetResult::Message);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 9u);
    unregisterTarget(window);
}
