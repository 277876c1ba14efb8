/*
 * SimulatedClock keeps a wall time and a steady time that move together only through advance,
 * while setNow moves the wall time alone. Clock::install puts such a clock in place of the system
 * clock until nullptr is installed.
 */
#include "Clock.h"

#include <gtest/gtest.h>

TEST(SimulatedClock, MovesOnlyWhenTold)
{
    SimulatedClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    const auto steady = clock.steadyNow();
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));

    clock.advance(std::chrono::milliseconds(1500));
    // Advancing 1.5 s from 23:59:59 crosses midnight to 00:00:00.500 on the next day.
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 500)));
    EXPECT_EQ(clock.steadyNow() - steady, std::chrono::milliseconds(1500));

    clock.advance(-std::chrono::milliseconds(5)); // refused: steady time is monotonic
    EXPECT_EQ(clock.steadyNow() - steady, std::chrono::milliseconds(1500));
}

TEST(SimulatedClock, SettingWallTimeLeavesSteadyTimeAlone)
{
    SimulatedClock clock;
    const auto steady = clock.steadyNow();
    clock.setNow(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    EXPECT_EQ(clock.now().date(), QDate(2020, 1, 1));
    EXPECT_EQ(clock.steadyNow(), steady);
}

TEST(Clock, InstalledClockReplacesSystemClock)
{
    SimulatedClock simulated(QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
    Clock::install(&simulated);
    EXPECT_EQ(Clock::instance().now(), simulated.now());
    Clock::install(nullptr);
    // With nullptr installed the system clock answers again, so the date is no longer the
    // simulated one.
    EXPECT_NE(Clock::instance().now().date(), QDate(2001, 2, 3));
}
