// The whole main window on the simulated clock: the automatic program brings timed-play
// entries, the view's schedule timer loads and plays their program files at their minutes.
#include "CMainFrame.h"
#include "CMainFrameFactory.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "ScheduleFakes.h"
#include "TaviscoDoc.h"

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

    m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    CMainFrameFactory factory(*m_prompter);
    std::unique_ptr<MainFrameWindow> window = factory.create(*m_app, *m_app->document(), {});
    ASSERT_TRUE(window);
    auto& frame = static_cast<CMainFrame&>(*window);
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
    std::vector<std::unique_ptr<LedTimer>> timers;
    timers.push_back(entry(rangeEntry(0, "2026-03-02", "2026-03-31", "12:30:00", "00:10:00", "plain.pro")));
    writeProgram(QStringLiteral("timed.pro"), 0x0000FF, std::move(timers));

    m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    CMainFrameFactory factory(*m_prompter);
    std::unique_ptr<MainFrameWindow> window = factory.create(*m_app, *m_app->document(), {});
    ASSERT_TRUE(window);
    auto& frame = static_cast<CMainFrame&>(*window);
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

} // namespace
