// The whole main window on the simulated clock: the automatic program brings timed-play
// entries, the view's schedule timer loads and plays their program files at their minutes.
#include "CMainFrame.h"
#include "CMainFrameFactory.h"
#include "CSoftwareSetDlg.h"
#include "FrameMenu.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "ScheduleFakes.h"
#include "TaviscoDoc.h"

#include <QAction>

namespace {

class ScheduleRun : public FrameFixture
{
protected:
    // A program of one empty page whose output window has the background `back`.
    void writeProgram(const QString& name, COLORREF back, std::vector<std::unique_ptr<LedTimer>> timers = {})
    {
        ProgramFileData data;
        data.rcScreen = RECT{0, 0, 128, 64};
        data.crScreenBack = back;
        data.program.AddPage(0, RECT{0, 0, 128, 64}, 0x808080);
        data.timers = std::move(timers);
        int mark = 0;
        ASSERT_TRUE(ProgramFile::Save(
            folder() + name, data,
            name == QLatin1String("auto.pro") ? TimerSection::Automatic : TimerSection::Saved, mark));
    }
    // The same with one timed-play entry.
    void writeProgram(const QString& name, COLORREF back, std::unique_ptr<LedTimer> timer)
    {
        std::vector<std::unique_ptr<LedTimer>> timers;
        timers.push_back(std::move(timer));
        writeProgram(name, back, std::move(timers));
    }
    std::unique_ptr<LedTimer> entry(std::unique_ptr<LedTimer> timer) const
    {
        // The texts the language files give; the entry dialog writes these.
        if (timer->nMode == 2)
            timer->strDateFrom = GetLanguageString(QStringLiteral("IS_NOTTIMECONFINE"));
        else
            timer->strWeekText = GetLanguageString(QStringLiteral("IS_NOTWEEKCONFINE"));
        timer->strFile = folder() + timer->strFile;
        return timer;
    }
    // The main window as a start makes it: auto.pro read and the schedule armed by its entries.
    void createFrame()
    {
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
        CMainFrameFactory factory(*m_prompter);
        std::unique_ptr<MainFrameWindow> window = factory.create(*m_app, *m_app->document(), {});
        ASSERT_TRUE(window);
        m_frameWindow.reset(static_cast<CMainFrame*>(window.release()));
    }

    void TearDown() override
    {
        m_frameWindow.reset();
        FrameFixture::TearDown();
    }

    std::unique_ptr<CMainFrame> m_frameWindow;
};

TEST_F(ScheduleRun, TheAutomaticProgramsEntriesSwitchProgramsAtTheirMinutes)
{
    start(false); // Monday 2026-03-02 11:59:00 on the simulated clock
    writeProgram(QStringLiteral("morning.pro"), 0x0000FF);
    writeProgram(QStringLiteral("noon.pro"), 0x00FF00);
    std::vector<std::unique_ptr<LedTimer>> timers;
    timers.push_back(entry(rangeEntry(0, "2026-03-02", "2026-03-31", "12:01:00", "00:02:00", "morning.pro")));
    timers.push_back(entry(weeklyEntry("1000000", "12:04:00", "00:02:00", "noon.pro")));
    timers.push_back(entry(rangeEntry(0, "2026-03-02", "2026-03-31", "12:07:00", "00:01:00", "missing.pro")));
    writeProgram(QStringLiteral("auto.pro"), 0x808080, std::move(timers));

    ASSERT_NO_FATAL_FAILURE(createFrame());
    CMainFrame& frame = *m_frameWindow;
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 3u);
    EXPECT_TRUE(frame.schedule().isTimerSet(ViewSchedule::TimerSchedule)) << "armed by the automatic program";

    struct Expected
    {
        QTime time;
        bool playing;
        COLORREF back;
    };
    const std::vector<Expected> expected = {
        {QTime(12, 0, 59), false, 0x808080},
        {QTime(12, 1, 0), true, 0x0000FF},
        {QTime(12, 2, 59), true, 0x0000FF},
        {QTime(12, 3, 0), false, 0x0000FF},
        {QTime(12, 3, 59), false, 0x0000FF},
        {QTime(12, 4, 0), true, 0x00FF00},
        {QTime(12, 5, 59), true, 0x00FF00},
        {QTime(12, 6, 0), false, 0x00FF00},
        // The missing program file leaves the program as it is, with no prompt.
        {QTime(12, 7, 0), false, 0x00FF00},
        {QTime(12, 8, 30), false, 0x00FF00},
    };
    std::size_t next = 0;
    const QDate day(2026, 3, 2);
    for (QTime t(11, 59, 0); t <= QTime(12, 8, 30) && next < expected.size(); t = t.addSecs(1)) {
        m_clock.setNow(QDateTime(day, t));
        frame.schedule().OnTimer(ViewSchedule::TimerSchedule);
        if (t != expected[next].time)
            continue;
        EXPECT_EQ(frame.view().isPlaying(), expected[next].playing) << t.toString().toStdString();
        EXPECT_EQ(frame.view().screenBack(), expected[next].back) << t.toString().toStdString();
        if (t == QTime(12, 2, 59)) {
            // The list cannot be opened while a program plays.
            m_prompter->answerMessage(MessageAnswer::Ok);
            bool ran = false;
            frame.schedule().setListDialogRunner([&ran] { return ran = true; });
            frame.schedule().OnTimerList();
            EXPECT_FALSE(ran);
            EXPECT_EQ(m_prompter->shown().back().text,
                      GetLanguageString(QStringLiteral("IS_PLAYINGISNOTSETTIMER")));
        }
        ++next;
    }
    EXPECT_EQ(next, expected.size());
    EXPECT_EQ(m_prompter->unansweredCount(), 0u);

    // Play announced twice and stopped twice by the schedule.
    const QStringList starts = trace().filter(QStringLiteral("SetProgramStart"));
    EXPECT_EQ(starts.count(QStringLiteral("SetProgramStart 1")), 2)
        << starts.join(QLatin1Char(' ')).toStdString();

    // The list closed with OK arms again, turns the frame compact and runs a pass at once.
    frame.schedule().setListDialogRunner([this] {
        m_app->document()->m_ledTimer.push_back(
            entry(rangeEntry(0, "2026-03-02", "2026-03-02", "12:08:00", "00:10:00", "morning.pro")));
        return true;
    });
    frame.schedule().OnTimerList();
    EXPECT_TRUE(frame.view().isPlaying()) << "the new entry's window had begun";
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x0000FF));
    frame.view().OnStop();
}

TEST_F(ScheduleRun, OpeningAProgramFileWithEntriesArmsTheSchedule)
{
    start(false);
    writeProgram(QStringLiteral("plain.pro"), 0x123456);
    writeProgram(QStringLiteral("timed.pro"), 0x0000FF,
                 entry(rangeEntry(0, "2026-03-02", "2026-03-31", "12:30:00", "00:10:00", "plain.pro")));

    ASSERT_NO_FATAL_FAILURE(createFrame());
    CMainFrame& frame = *m_frameWindow;
    ViewSchedule& schedule = frame.schedule();
    EXPECT_FALSE(schedule.isTimerSet(ViewSchedule::TimerSchedule)) << "no automatic program, no entries";
    // Timer 10 repaints the output window once after the first update.
    EXPECT_TRUE(schedule.isTimerSet(ViewSchedule::TimerRepaint));
    schedule.OnTimer(ViewSchedule::TimerRepaint);
    EXPECT_FALSE(schedule.isTimerSet(ViewSchedule::TimerRepaint));

    ASSERT_TRUE(frame.controller().files().OpenProgramFile(folder() + QStringLiteral("plain.pro")));
    EXPECT_FALSE(schedule.isTimerSet(ViewSchedule::TimerSchedule));
    ASSERT_TRUE(frame.controller().files().OpenProgramFile(folder() + QStringLiteral("timed.pro")));
    EXPECT_TRUE(schedule.isTimerSet(ViewSchedule::TimerSchedule));
    EXPECT_TRUE(schedule.schedule().timedPlay());

    m_clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(12, 30)));
    schedule.OnTimer(ViewSchedule::TimerSchedule);
    EXPECT_TRUE(frame.view().isPlaying());
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x123456));
    frame.view().OnStop();
}

// Timed play keeps the software settings closed while a program plays or an entry may still
// start. The one entry here has one window, on one day: once it has played and ended, timed
// play has nothing left to start and the settings open again, the list still holding it.
TEST_F(ScheduleRun, TheSoftwareSettingsOpenAgainOnceTheLastWindowHasPlayed)
{
    start(false);
    writeProgram(QStringLiteral("once.pro"), 0x0000FF);
    writeProgram(QStringLiteral("auto.pro"), 0x808080,
                 entry(rangeEntry(0, "2026-03-02", "2026-03-02", "12:01:00", "00:01:00", "once.pro")));

    ASSERT_NO_FATAL_FAILURE(createFrame());
    CMainFrame& frame = *m_frameWindow;
    const auto settingsOpen = [&frame] {
        const bool enabled = frame.action(FrameMenu::ID_MENU_SOFTWARE_SET)->isEnabled();
        frame.runCommand(FrameMenu::ID_MENU_SOFTWARE_SET);
        const bool shown = frame.softwareSettings()->isVisible();
        frame.softwareSettings()->reject();
        EXPECT_EQ(enabled, shown) << "the command's state says what it does";
        return shown;
    };

    const struct
    {
        QTime time;
        bool playing;
        bool open;
    } expected[] = {
        {QTime(12, 0, 59), false, false}, // the window is ahead
        {QTime(12, 1, 0), true, false},   {QTime(12, 1, 59), true, false},
        {QTime(12, 2, 0), false, true}, // played and ended
        {QTime(12, 30, 0), false, true},
    };
    std::size_t next = 0;
    for (QTime t(11, 59, 0); t <= QTime(12, 30, 0) && next < std::size(expected); t = t.addSecs(1)) {
        m_clock.setNow(QDateTime(QDate(2026, 3, 2), t));
        frame.schedule().OnTimer(ViewSchedule::TimerSchedule);
        if (t != expected[next].time)
            continue;
        EXPECT_EQ(frame.view().isPlaying(), expected[next].playing) << t.toString().toStdString();
        EXPECT_EQ(settingsOpen(), expected[next].open) << t.toString().toStdString();
        ++next;
    }
    EXPECT_EQ(next, std::size(expected));
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x0000FF)) << "the entry's program did not play";
}

} // namespace
