/*
 * Tests the time-of-day actions: whether a stored time matches the clock, which enabled action is
 * due, the power commands, and the frame's timer. The pure checks call the static helpers of
 * TimeOfDayActions and PowerCommands directly. The timer tests start the frame on the fixture's
 * simulated clock and step it one second at a time. They then read the counted power calls, the
 * close posts and the app's exit fields the frame wrote.
 */
#include "TimeOfDayActions.h"
#include "FrameTestSupport.h"
#include "RWRegistry.h"

#include <chrono>

namespace {

using Action = TimeOfDayActions::Action;

// Every case uses one fixed day, so the cases differ only in their time of day; stored() uses
// another day, so a match also shows that the date is ignored.
QDateTime today(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 2), QTime(h, m, s));
}

// The result is in seconds since the epoch, in local time, which is the form the Options time
// fields take.
std::int64_t stored(int h, int m, int s)
{
    // A stored time keeps the date it was set on: only its time of day counts.
    return QDateTime(QDate(2025, 7, 14), QTime(h, m, s)).toSecsSinceEpoch();
}

TEST(TimeOfDayActions, MatchesTheSameMinuteWithinOneSecond)
{
    // Against a stored 12:00:00, both 12:00:00 and 12:00:01 are due. 12:00:02 is two seconds late.
    // 11:59:59 and 13:00:00 differ in minute or hour, so neither is due.
    const struct
    {
        QDateTime now;
        bool due;
    } cases[] = {
        {today(11, 59, 59), false}, // another minute
        {today(12, 0, 0), true},    {today(12, 0, 1), true},
        {today(12, 0, 2), false},   {today(13, 0, 0), false}, // another hour, same minute and second
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeOfDayActions::matches(stored(12, 0, 0), c.now), c.due)
            << c.now.toString().toStdString();
    // One second either way is allowed inside a minute: stored :59 matches :58. The following :00
    // is also one second away but falls in the next minute.
    EXPECT_TRUE(TimeOfDayActions::matches(stored(12, 0, 59), today(12, 0, 58)));
    EXPECT_FALSE(TimeOfDayActions::matches(stored(12, 0, 59), today(12, 1, 0))) << "the minute must be equal";
}

TEST(TimeOfDayActions, UnconvertibleTimesNeverMatch)
{
    // A negative count and 1 << 40 seconds must both give false, whatever the clock shows.
    EXPECT_FALSE(TimeOfDayActions::matches(-1, today(12, 0, 0)));
    EXPECT_FALSE(TimeOfDayActions::matches(std::int64_t(1) << 40, today(12, 0, 0)));
}

TEST(TimeOfDayActions, EnabledActionsAreTestedInTheirOrder)
{
    // Both software actions are due at 12:00 and CloseSoftware is returned. The shutdown shares
    // that time, but its flag is off, so it plays no part.
    TimeOfDayActions::Options options;
    options.restartSoftware = true;
    options.restartSoftwareTime = stored(12, 0, 0);
    options.closeSoftware = true;
    options.closeSoftwareTime = stored(12, 0, 0);
    options.shutdownComputer = false; // disabled: its time does not count
    options.shutdownTime = stored(12, 0, 0);
    EXPECT_EQ(TimeOfDayActions::due(options, today(12, 0, 0)), Action::CloseSoftware);
    // Turning on the computer restart at the same minute makes it the result instead of
    // CloseSoftware.
    options.restartComputer = true;
    options.restartComputerTime = stored(12, 0, 0);
    EXPECT_EQ(TimeOfDayActions::due(options, today(12, 0, 0)), Action::RestartComputer);
    EXPECT_EQ(TimeOfDayActions::due(options, today(12, 5, 0)), Action::None);
}

TEST(PowerCommands, RunAProgramByPathWithoutAShell)
{
    // For both the shutdown (false) and restart (true) commands, the program is an absolute path,
    // does not end in sh, and has arguments.
    for (bool restart : {false, true}) {
        const PowerCommands::Command command = PowerCommands::command(restart);
        EXPECT_TRUE(command.program.startsWith(QLatin1Char('/'))) << command.program.toStdString();
        EXPECT_FALSE(command.program.endsWith(QLatin1String("sh")));
        EXPECT_FALSE(command.arguments.isEmpty());
    }
}

class TimeOfDayTimer : public FrameFixture
{
protected:
    // Runs timer 4 at each second from `from` to `to` of the simulated clock.
    void tickThrough(const QTime& from, const QTime& to)
    {
        // Keeps the clock's date and only moves its time. `to` is inclusive, so from == to runs
        // exactly one tick.
        m_clock.setNow(QDateTime(m_clock.now().date(), from));
        while (m_clock.now().time() <= to) {
            // OnTimer is called only while the timer is still set, as a killed timer delivers no
            // further timeouts.
            if (m_frame->isTimerSet(FrameController::TimerTimeOfDay))
                m_frame->OnTimer(FrameController::TimerTimeOfDay);
            m_clock.advance(std::chrono::seconds(1));
        }
    }
};

TEST_F(TimeOfDayTimer, ShutdownFiresOnTheExactMinuteAndNeverTwice)
{
    // The settings go on the app before OnCreate, because OnCreate is expected to set the
    // time-of-day timer from them.
    start(false);
    m_app->bAutoShutdownComputer = 1;
    m_app->timeShutdownComputer = secondsAt(QTime(12, 0, 0));
    ASSERT_TRUE(m_frame->OnCreate());
    ASSERT_TRUE(m_frame->isTimerSet(FrameController::TimerTimeOfDay));

    tickThrough(QTime(11, 58, 0), QTime(11, 59, 59));
    EXPECT_EQ(m_power.shutdowns, 0);
    // A single tick at 12:00:00 is enough to fire the shutdown.
    tickThrough(QTime(12, 0, 0), QTime(12, 0, 0));
    EXPECT_EQ(m_power.shutdowns, 1);
    EXPECT_FALSE(m_frame->isTimerSet(FrameController::TimerTimeOfDay));
    // Even a tick that still runs (a late timeout) finds the timer killed.
    tickThrough(QTime(12, 0, 1), QTime(12, 2, 0));
    EXPECT_EQ(m_power.shutdowns, 1);
    EXPECT_EQ(m_power.restarts, 0);
}

TEST_F(TimeOfDayTimer, ClosingAndRestartingTheProgramPostACloseWithTheirRestartFlag)
{
    const struct
    {
        bool restart;
        BOOL selfClose;
        CTaviscoApp::AfterExit afterExit; // the restart starts again at once, the closing at its open time
    } cases[] = {{false, 0, CTaviscoApp::AfterExit::StartAtOpenTime},
                 {true, 1, CTaviscoApp::AfterExit::StartAgain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        // Each case stops the previous run and zeroes the close-post counter before starting, so
        // the counts below belong to this case alone.
        stop();
        m_window.closePosts = 0;
        start(false);
        // The flag starts at the opposite of the expected value, so the check at the end proves
        // the action wrote it.
        m_app->m_bSelfClose = c.restart ? 0 : 1; // the action sets it either way
        if (c.restart) {
            m_app->bAutoRestartSoftware = 1;
            m_app->timeRestartSoftware = secondsAt(QTime(18, 30, 0));
        } else {
            m_app->bAutoOpenAndCloseSoftware = 1;
            m_app->timeCloseSoftware = secondsAt(QTime(18, 30, 0));
        }
        ASSERT_TRUE(m_frame->OnCreate());
        // 18:30:00 and 18:30:01 both match, yet only one close may be posted.
        tickThrough(QTime(18, 29, 50), QTime(18, 30, 5));
        EXPECT_EQ(m_window.closePosts, 1);
        EXPECT_EQ(m_app->m_bSelfClose, c.selfClose);
        EXPECT_EQ(m_app->m_afterExit, c.afterExit);
        // The close also stops network sending, which shows up as a StopNetSend line in the trace.
        EXPECT_TRUE(trace().contains(QStringLiteral("StopNetSend -")));
    }
}

} // namespace
