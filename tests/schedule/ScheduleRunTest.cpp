// The whole main window on the simulated clock: the automatic program brings timed-play
// entries, the view's schedule timer loads and plays their program files at their minutes.
#include "CMainFrame.h"
#include "CMainFrameFactory.h"
#include "CMyStatusBar.h"
#include "CProgramPageDlg.h"
#include "CSoftwareSetDlg.h"
#include "FrameMenu.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "RichTextPageFiles.h"
#include "ScheduleFakes.h"
#include "TaviscoDoc.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>

namespace {

QStringList g_frameLog;

void keepFrameLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("corvane.frame"))
        g_frameLog << text;
}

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

    // The program folder's unsaved program files.
    QStringList unsavedPrograms() const
    {
        return QDir(folder()).entryList({QStringLiteral("unsaved-*")}, QDir::Files, QDir::Name);
    }
    // Passes of the schedule at every second from `from` to `to` on the simulated day, the frame's
    // log kept meanwhile; `at` runs after each pass.
    void runSchedule(const QTime& from, const QTime& to, const std::function<void(const QTime&)>& at = {})
    {
        g_frameLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepFrameLines);
        for (QTime t = from; t <= to; t = t.addSecs(1)) {
            m_clock.setNow(QDateTime(QDate(2026, 3, 2), t));
            m_frameWindow->schedule().OnTimer(ViewSchedule::TimerSchedule);
            if (at)
                at(t);
        }
        qInstallMessageHandler(previous);
    }
    // The timed-play list as the operator leaves it with OK: these entries, added to it.
    void addEntries(std::vector<std::unique_ptr<LedTimer>> entries)
    {
        auto shared = std::make_shared<std::vector<std::unique_ptr<LedTimer>>>(std::move(entries));
        m_frameWindow->schedule().setListDialogRunner([this, shared] {
            for (auto& added : *shared)
                m_app->document()->m_ledTimer.push_back(entry(std::move(added)));
            shared->clear();
            return true;
        });
        m_frameWindow->schedule().OnTimerList();
    }
    QString statusText() const { return static_cast<CMyStatusBar*>(m_frameWindow->statusBar())->paneText(0); }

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

// The operator opens a program, renames its page in the page panel and adds timed entries that
// open other programs. Timed play runs unattended, so nobody is asked: the changed program is
// written, as a Save writes it, to an unsaved program file in the program folder before the
// first entry replaces it; the log and the status bar say where. A program as it was opened
// is replaced without a file. Daily mode, in which no close writes auto.pro, writes it too.
TEST_F(ScheduleRun, ATimedEntryKeepsTheChangedProgramInAnUnsavedFileBeforeOpeningAnother)
{
    start(false);
    m_clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0)));
    writeProgram(QStringLiteral("other.pro"), 0x00FF00);
    writeProgram(QStringLiteral("third.pro"), 0x00FFFF);
    // The operator's program: a text window whose page was made in this run.
    const QString key = RichTextPageFiles::newKey();
    const QString pageFile = QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    writeFile(folder() + pageFile, "{\\rtf1 A}");
    {
        ProgramFileData data;
        data.rcScreen = RECT{0, 0, 128, 64};
        data.crScreenBack = 0x0000FF;
        data.program.AddPage(0, RECT{0, 0, 128, 64}, 0x808080);
        data.program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
        data.program.AddItem(0, 0, KindText, QString());
        PlayItemRef item;
        data.program.GetItem(item, 0, 0, 0);
        item->edit([&key](PLAYITEMINFO& info) { info.strReserved = key; });
        int mark = 0;
        ASSERT_TRUE(
            ProgramFile::Save(folder() + QStringLiteral("guiA.pro"), data, TimerSection::Saved, mark));
    }
    ASSERT_NO_FATAL_FAILURE(createFrame());
    CMainFrame& frame = *m_frameWindow;
    ProgramFileCommands& files = frame.controller().files();
    m_app->bDaliyMode = 1;
    ASSERT_TRUE(files.OpenProgramFile(folder() + QStringLiteral("guiA.pro")));

    frame.view().SelectTreeItem(0, -1);
    auto* panel = frame.findChild<CProgramPageDlg*>();
    ASSERT_NE(panel, nullptr);
    QLineEdit* name = panel->control<QLineEdit>(CProgramPageDlg::IDC_NAME);
    name->setText(QStringLiteral("Renamed"));
    emit name->textEdited(name->text());
    ASSERT_TRUE(files.isProgramChanged());
    std::vector<std::unique_ptr<LedTimer>> entries;
    entries.push_back(rangeEntry(0, "2026-03-02", "2026-03-31", "12:00:40", "00:01:00", "other.pro"));
    entries.push_back(rangeEntry(0, "2026-03-02", "2026-03-31", "12:02:00", "00:01:00", "third.pro"));
    addEntries(std::move(entries));

    const QString kept = folder() + QStringLiteral("unsaved-20260302-120040.pro");
    const QString other = folder() + QStringLiteral("other.pro");
    runSchedule(QTime(12, 0, 1), QTime(12, 0, 40), [&](const QTime& t) {
        if (t == QTime(12, 0, 39)) {
            EXPECT_TRUE(unsavedPrograms().isEmpty()) << "written before the entry's start";
        }
    });
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x00FF00)) << "the entry's program plays";
    EXPECT_EQ(unsavedPrograms(), QStringList{QFileInfo(kept).fileName()});
    EXPECT_EQ(g_frameLog.filter(kept).size(), 1) << g_frameLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statusText(), GetLanguageString(QStringLiteral("IS_TIMER_UNSAVED_KEPT")).arg(kept, other));

    // The unsaved file holds the edit, the timed-play list and the text page, whose file is its
    // own from now on: a later edit of the page goes to a new file, and the close keeps this one.
    int mark = 0;
    ProgramFile::Load load = ProgramFile::Open(kept, TimerSection::Saved, mark);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    PAGEINFO page;
    load.data.program.GetPage(page, 0);
    EXPECT_EQ(page.strName, QStringLiteral("Renamed"));
    EXPECT_EQ(load.data.crScreenBack, COLORREF(0x0000FF));
    EXPECT_EQ(load.data.timers.size(), 2u);
    PlayItemRef textPage;
    load.data.program.GetItem(textPage, 0, 0, 0);
    ASSERT_TRUE(textPage);
    EXPECT_EQ(textPage->value().strReserved, key);
    EXPECT_FALSE(RichTextPageFiles::mayWriteInPlace(key));

    // The program timed play opened is unchanged: the next entry replaces it without a file.
    runSchedule(QTime(12, 0, 41), QTime(12, 2, 0));
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x00FFFF));
    EXPECT_EQ(unsavedPrograms().size(), 1);
    EXPECT_TRUE(g_frameLog.filter(QStringLiteral("unsaved-")).isEmpty());
    frame.view().OnStop();

    // Nothing is left to ask at the close, and the page file the unsaved program names stays.
    const std::size_t shown = m_prompter->shown().size();
    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(m_prompter->shown().size(), shown);
    EXPECT_TRUE(QFile::exists(folder() + pageFile));
}

// A changed program that cannot be written (here one whose page lies beyond what a program file
// holds) is not replaced: it stays open and as it is, and the status bar says why.
TEST_F(ScheduleRun, AChangedProgramThatCannotBeKeptIsNotReplaced)
{
    start(false);
    writeProgram(QStringLiteral("other.pro"), 0x00FF00);
    writeProgram(QStringLiteral("auto.pro"), 0x0000FF,
                 entry(rangeEntry(0, "2026-03-02", "2026-03-31", "12:00:10", "00:01:00", "other.pro")));
    ASSERT_NO_FATAL_FAILURE(createFrame());
    CMainFrame& frame = *m_frameWindow;
    PAGEINFO page;
    frame.view().editProgram().GetPage(page, 0);
    page.rcPage = RECT{20000, 0, 20128, 64};
    frame.view().editProgram().SetPage(page, 0);
    ASSERT_TRUE(frame.controller().files().isProgramChanged());

    runSchedule(QTime(12, 0, 0), QTime(12, 0, 20));
    EXPECT_FALSE(frame.view().isPlaying());
    EXPECT_EQ(frame.view().screenBack(), COLORREF(0x0000FF)) << "the changed program was replaced";
    EXPECT_TRUE(frame.controller().files().isProgramChanged());
    EXPECT_TRUE(unsavedPrograms().isEmpty());
    EXPECT_TRUE(statusText().startsWith(
        GetLanguageString(QStringLiteral("IS_TIMER_UNSAVED_NOT_KEPT")).section(QLatin1Char('%'), 0, 0)))
        << statusText().toStdString();
    EXPECT_TRUE(statusText().contains(folder() + QStringLiteral("other.pro")));
    EXPECT_EQ(g_frameLog.filter(QStringLiteral("could not be kept")).size(), 1)
        << g_frameLog.join(QLatin1Char('\n')).toStdString();
}

} // namespace
