// Whole runs of the main program offscreen around its close: a close on a full disk, the
// rich-text pages that must survive it, and the closes after which it starts again.
#include "ChildRun.h"
#include "FullFileSystem.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "RWRegistry.h"
#include "RelayClient.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs of the program in a folder of the test's own (on a small file system when asked),
// with its own option store, runtime folder and library trace (kept aside: the folder may
// be full).
class CloseRun : public ::testing::Test
{
protected:
    static ChildRun::Setup runSetup()
    {
        return ChildRun::Setup()
            .mainProgramOnly()
            .withFolders({QStringLiteral("config/Tavisco")})
            .tracing(true)
            .logging(kCorvaneInfo);
    }

    // Copies what the program needs to run into `root`/bin.
    ::testing::AssertionResult prepare(const QString& root)
    {
        m_run.setup().inFolder(root);
        return m_run.prepare();
    }

    QString folder() const { return m_run.folder(); }
    QString optionsFile() const { return m_run.path(QStringLiteral("config/Tavisco/options.json")); }

    // Writes options of `run` as the software settings store them.
    template <typename Write> static void writeOptions(const ChildRun& run, Write write)
    {
        OptionStore::setFolder(run.path(QStringLiteral("config/Tavisco")));
        write();
        OptionStore::setFolder(QString());
    }
    template <typename Write> void writeOptions(Write write) { writeOptions(m_run, write); }

    static int starts(const ChildRun& run) { return run.output().count("corvane.startup: started"); }
    int starts() const { return starts(m_run); }
    void startProgram(const QStringList& arguments)
    {
        ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), arguments));
    }

    // Starts the program of `run` with `arguments` and waits until it has started; how long that
    // took counts for pastTheStartUp().
    static ::testing::AssertionResult startAndWait(ChildRun& run, const QStringList& arguments)
    {
        const auto begin = std::chrono::steady_clock::now();
        const ::testing::AssertionResult started = run.start(QStringLiteral("corvane"), arguments);
        if (!started)
            return started;
        if (!run.waitFor([&] { return starts(run) == 1; }))
            return ::testing::AssertionFailure() << "not started\n" << run.output().toStdString();
        s_longestStart = std::max(s_longestStart, std::chrono::steady_clock::now() - begin);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult startAndWait(const QStringList& arguments)
    {
        return startAndWait(m_run, arguments);
    }

    // Seconds from now to a time of day that three starts side by side, beginning now, reach
    // before it: twice the longest start to "started" seen in this process (a loaded machine or a
    // sanitizer makes it slow), and one more. Without one yet, a start and close of its own
    // measures it.
    static int pastTheStartUp()
    {
        if (s_longestStart == std::chrono::steady_clock::duration::zero()) {
            ChildRun measure(runSetup());
            if (!measure.prepare() || !startAndWait(measure, {}))
                return 120;
            EXPECT_TRUE(measure.terminate());
        }
        const auto took = std::chrono::ceil<std::chrono::seconds>(s_longestStart).count();
        return 2 * int(took) + 1;
    }

    static std::chrono::steady_clock::duration s_longestStart;
    ChildRun m_run{runSetup()};
};

std::chrono::steady_clock::duration CloseRun::s_longestStart = std::chrono::steady_clock::duration::zero();

ProgramFileData twoPages()
{
    ProgramFileData data;
    data.rcScreen = RECT{100, 100, 400, 300};
    data.program.AddPage(0, RECT{0, 0, 150, 200}, 0x00336699);
    data.program.AddPage(0, RECT{150, 0, 300, 200}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
    return data;
}

// twoPages() with one item in its first window, as `edit` makes it.
ProgramFileData twoPagesWithItem(const std::function<void(PLAYITEMINFO&)>& edit)
{
    ProgramFileData data = twoPages();
    data.program.AddItem(0, 0, 1, QString());
    PlayItemRef item;
    data.program.GetItem(item, 0, 0, 0);
    item->edit(edit);
    return data;
}

TEST_F(CloseRun, AFullDiskCloseReportsEveryFailedSaveKeepsTheOldFilesAndEndsCleanly)
{
    FullFileSystem disk(100 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    ASSERT_TRUE(prepare(disk.path()));
    int form = 0;
    // auto.pro and the options as a run before left them.
    ASSERT_TRUE(
        ProgramFile::Save(folder() + QStringLiteral("auto.pro"), twoPages(), TimerSection::Automatic, form));
    writeOptions([] {
        int x = 100, y = 100;
        CRWRegistry::SetMainRect(x, y);
        CRWRegistry::SetManlualColse(1);
    });
    ASSERT_TRUE(QFile::exists(optionsFile()));

    // The run: the disk fills while it runs, then it is closed.
    ASSERT_TRUE(startAndWait({}));
    std::map<QString, QByteArray> before;
    for (const QString& path :
         {folder() + QStringLiteral("auto.pro"), folder() + QStringLiteral("setting.ini"), optionsFile()})
        before[path] = readFile(path);
    ASSERT_TRUE(disk.fill());
    EXPECT_TRUE(m_run.terminate());
    EXPECT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.output().contains("auto.pro")) << "the failed save of auto.pro is not in the log";
    EXPECT_TRUE(m_run.output().contains("options.json"))
        << "the failed save of the options is not in the log";
    for (const auto& file : before)
        EXPECT_EQ(readFile(file.first), file.second) << file.first.toStdString();
    // No temporary file is left on the full disk.
    const QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_TRUE(name == QLatin1String("auto.pro") || name == QLatin1String("corvane") ||
                    name == QLatin1String("libHextrane.so") || name == QLatin1String("setting.ini") ||
                    name == QLatin1String("area.cfg"))
            << name.toStdString();
}

TEST_F(CloseRun, TheRichTextPagesOfTheProgramSurviveTheClose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const ProgramFileData data = twoPagesWithItem([&](PLAYITEMINFO& item) { item.strReserved = key; });
    const QString program = dir.path() + QStringLiteral("/show.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));
    const QString pageFile = folder() + QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    const QByteArray text("{\\rtf1\\ansi Hello}");
    {
        QFile file(pageFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString stray = folder() + QStringLiteral("stray.rtf");
    {
        QFile file(stray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    ASSERT_TRUE(startAndWait({program}));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(readFile(pageFile), text) << "the page of the open program was removed";
    EXPECT_FALSE(QFile::exists(stray)) << "a file that no page refers to stays";

    // The next start plays the same program from auto.pro, with its page.
    ASSERT_TRUE(startAndWait({}));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(readFile(pageFile), text);
}

// Seconds since 1970 of `time`, as the settings store a time of day.
DWORD storedTime(const QDateTime& time)
{
    return static_cast<DWORD>(time.toSecsSinceEpoch());
}

// The three runs of the time-of-day actions, with what their checks compare.
struct TimeOfDayRuns
{
    explicit TimeOfDayRuns(const ChildRun::Setup& setup) : restart(setup), daily(setup), closing(setup) {}

    QDateTime actions; // the moment of the actions
    DWORD open = 0;    // the daily opening's time
    QString automatic; // the daily mode run's auto.pro
    QByteArray baseProgram;
    ChildRun restart;
    ChildRun daily;
    ChildRun closing;
};

// The time-of-day actions, each in a run of its own, all side by side: their moments are set past
// one start-up, so that the runs wait for them together.
// - The daily restart closes the program and starts it again in the same folder, with the same
//   arguments.
// - Daily mode: auto.pro holds the base program, whose one timed entry opens and plays another
//   program; the daily restart comes while it plays. Neither that close nor the next run's close
//   writes auto.pro or has the library save its data, so the base program stays in auto.pro.
// - The daily closing closes the program, and it opens again at its opening time.
TEST_F(CloseRun, TheTimeOfDayActionsCloseTheProgramAndStartItAgain)
{
    // Start-up takes a few seconds (the welcome box): the actions come after it. The runs check
    // every second whether an action is due, within a second of its moment; the timed entry plays
    // at the first check past its start. A run that had not started a second before the moment
    // could miss it: the three start again, with their moments past the slowest start seen.
    std::unique_ptr<TimeOfDayRuns> runs;
    for (int attempt = 1;; ++attempt) {
        runs = std::make_unique<TimeOfDayRuns>(runSetup());
        runs->actions = QDateTime::currentDateTime().addSecs(pastTheStartUp());
        const QDateTime actions = runs->actions;
        int form = 0;

        ChildRun& restart = runs->restart;
        ASSERT_TRUE(restart.prepare());
        const QString program = restart.path(QStringLiteral("show.pro"));
        ASSERT_TRUE(ProgramFile::Save(program, twoPages(), TimerSection::Saved, form));
        writeOptions(restart, [&] { CRWRegistry::SetAutoRestartSoftware(1, storedTime(actions)); });

        ChildRun& daily = runs->daily;
        ASSERT_TRUE(daily.prepare());
        const QString timed = daily.path(QStringLiteral("timed.pro"));
        ProgramFileData other;
        other.rcScreen = RECT{100, 100, 400, 300};
        other.program.AddPage(0, RECT{0, 0, 100, 100}, 0x00FF0000);
        ASSERT_TRUE(ProgramFile::Save(timed, other, TimerSection::Saved, form));
        ProgramFileData base = twoPages();
        auto entry = std::make_unique<LedTimer>();
        entry->strDateFrom = actions.date().toString(Qt::ISODate);
        entry->strDateTo = entry->strDateFrom; // one window, from its start for an hour
        entry->strTimeFrom = actions.time().toString(QStringLiteral("HH:mm:ss"));
        entry->strTimeTo = QStringLiteral("01:00:00");
        entry->strFile = timed;
        entry->strWeekText = QStringLiteral("No weekday limit");
        base.timers.push_back(std::move(entry));
        runs->automatic = daily.folder() + QStringLiteral("auto.pro");
        ASSERT_TRUE(ProgramFile::Save(runs->automatic, base, TimerSection::Automatic, form));
        runs->baseProgram = readFile(runs->automatic);
        // Two checks after the timed entry's start, which has played by then.
        writeOptions(daily, [&] {
            CRWRegistry::SetDaliyMode(1);
            CRWRegistry::SetAutoRestartSoftware(1, storedTime(actions.addSecs(3)));
        });

        ChildRun& closing = runs->closing;
        ASSERT_TRUE(closing.prepare());
        // Past the closing, which comes a second before its moment at the earliest.
        runs->open = storedTime(actions.addSecs(3));
        writeOptions(closing,
                     [&] { CRWRegistry::SetAutoOpenAndCloseSoftware(1, runs->open, storedTime(actions)); });

        const auto begin = std::chrono::steady_clock::now();
        ASSERT_TRUE(restart.start(QStringLiteral("corvane"), {program}));
        ASSERT_TRUE(daily.start(QStringLiteral("corvane"), {}));
        ASSERT_TRUE(closing.start(QStringLiteral("corvane"), {}));
        for (ChildRun* run : {&restart, &daily, &closing}) {
            ASSERT_TRUE(run->waitFor([&] { return starts(*run) >= 1; })) << "not started\n"
                                                                         << run->output().toStdString();
        }
        s_longestStart = std::max(s_longestStart, std::chrono::steady_clock::now() - begin);
        if (QDateTime::currentDateTime().toSecsSinceEpoch() < actions.toSecsSinceEpoch() - 1)
            break;
        ASSERT_LT(attempt, 3) << "the runs did not start before the moment of their actions";
    }
    ChildRun& restart = runs->restart;
    ChildRun& daily = runs->daily;
    ChildRun& closing = runs->closing;

    // The closing first: it is followed as it happens, so that an opening before its time shows.
    [&] {
        SCOPED_TRACE("the daily closing");
        ASSERT_TRUE(closing.waitFor([&] { return closing.output().contains("corvane.frame: closed"); }))
            << closing.output().toStdString();
        EXPECT_EQ(starts(closing), 1);
        EXPECT_TRUE(closing.output().contains("closing at the set time"));
        ASSERT_TRUE(closing.waitFor([&] { return starts(closing) == 2; })) << "not opened again\n"
                                                                           << closing.output().toStdString();
        EXPECT_GE(QDateTime::currentDateTime().toSecsSinceEpoch(), qint64(runs->open))
            << "opened before its time";
        EXPECT_TRUE(closing.terminate());
    }();
    [&] {
        SCOPED_TRACE("the daily restart");
        ASSERT_TRUE(restart.waitFor([&] { return starts(restart) == 2; })) << "not started again\n"
                                                                           << restart.output().toStdString();
        EXPECT_TRUE(restart.output().contains("closing for the set restart"));
        EXPECT_FALSE(restart.output().contains("another instance runs")) << "the lock was still held";
        // The same program with the same arguments: it opened the program file again.
        EXPECT_EQ(restart.output().count("corvane.frame: closed"), 1);
        EXPECT_TRUE(restart.terminate());
        EXPECT_EQ(restart.output().count("corvane.frame: closed"), 2);
    }();
    [&] {
        SCOPED_TRACE("the daily restart in daily mode during a timed entry");
        ASSERT_TRUE(daily.waitFor([&] { return starts(daily) == 2; })) << "not started again\n"
                                                                       << daily.output().toStdString();
        EXPECT_TRUE(daily.output().contains("closing for the set restart"));
        EXPECT_TRUE(daily.terminate());
        EXPECT_EQ(readFile(runs->automatic), runs->baseProgram)
            << "auto.pro no longer holds the base program";
        const QByteArray trace = readFile(daily.tracePath());
        const QByteArray firstRun = trace.left(trace.indexOf("CloseUsbPort"));
        EXPECT_TRUE(firstRun.contains("SetProgramStart\t1"))
            << "the timed entry did not play before the restart";
        EXPECT_FALSE(trace.contains("SaveData\t1")) << "the library saved its data";
    }();
}

// auto.pro is a link that another user put in the program folder, to a program of the
// operator's alone: the program says so (and sets the link aside) and starts empty; the close
// of the next run writes a regular auto.pro of its own. Nothing of the operator's program is
// read, nor copied anywhere.
TEST_F(CloseRun, AnAutomaticProgramThatIsAnotherUsersLinkIsNeitherReadNorCopied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const QString guarded = dir.path() + QStringLiteral("/guarded");
    ASSERT_TRUE(QDir().mkpath(guarded));
    const QString secret = guarded + QStringLiteral("/secret.pro");
    const QString mark = QStringLiteral("the operator's own words");
    const ProgramFileData data = twoPagesWithItem([&](PLAYITEMINFO& item) { item.strText = mark; });
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(secret, data, TimerSection::Saved, form));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray operators = readFile(secret);
    const QByteArray markBytes(reinterpret_cast<const char*>(mark.utf16()), mark.size() * 2);
    ASSERT_TRUE(operators.contains(markBytes));
    const QString autoPro = folder() + QStringLiteral("auto.pro");
    ASSERT_TRUE(QFile::link(secret, autoPro));
    ASSERT_EQ(::lchown(QFile::encodeName(autoPro).constData(), 65534, 65534), 0);

    startProgram({});
    const QByteArray said = autoPro.toUtf8() + " is a link that user 65534 made; it is not followed";
    ASSERT_TRUE(m_run.waitForOutput(said)) << m_run.output().toStdString();
    // Closed while the box that says so is open.
    EXPECT_TRUE(m_run.terminate());
    ASSERT_TRUE(startAndWait({}));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();

    EXPECT_FALSE(QFileInfo(autoPro).isSymLink());
    EXPECT_TRUE(QFileInfo(autoPro).isFile());
    EXPECT_EQ(readFile(secret), operators);
    for (const QFileInfo& file : QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!file.isSymLink() && file.size() < 64 * 1024 * 1024) {
            EXPECT_FALSE(readFile(file.absoluteFilePath()).contains(markBytes))
                << file.fileName().toStdString();
        }
    }
}

RECT pageOf(const CProgramData& program, int page)
{
    PAGEINFO info;
    program.GetPage(info, page);
    return info.rcPage;
}

// An outside sender's page resize that would push a page beyond what a program file holds is
// refused, with the program as it was, and the close by a signal that follows keeps the program
// of the session, the resize before it included, in auto.pro.
TEST_F(CloseRun, ARelayedResizeThatWouldPushAPageBeyondAProgramFileLeavesTheSessionInAutoPro)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 16252, 151};
    data.program.AddPage(0, RECT{0, 0, 150, 150}, 0);
    data.program.AddPage(0, RECT{151, 0, 16251, 150}, 0);
    const QString program = dir.path() + QStringLiteral("/wide.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));

    ASSERT_TRUE(startAndWait({program}));
    const QString socket = m_run.path(QStringLiteral("run/Corvane.socket"));
    const auto resize = [&](std::uint32_t width, std::uint32_t height) {
        const auto reply =
            RelayClient::send(socket, {0x4D2, 0, width << 16 | height}, std::chrono::seconds(30));
        return reply ? reply->result : 1;
    };
    EXPECT_EQ(resize(150, 140), 0) << "lower: nothing moves";
    // Wider: page 1 would go to 301 - 16401.
    EXPECT_EQ(resize(300, 150), -1);
    EXPECT_TRUE(m_run.terminate());
    EXPECT_TRUE(m_run.output().contains("301,0 - 16401,150")) << m_run.output().toStdString();

    const ProgramFile::Load kept =
        ProgramFile::Open(folder() + QStringLiteral("auto.pro"), TimerSection::Automatic, form);
    ASSERT_EQ(kept.status, ProgramFile::Status::Loaded) << kept.error.toStdString();
    ASSERT_EQ(kept.data.program.GetPageCount(), 2);
    EXPECT_EQ(pageOf(kept.data.program, 0), (RECT{0, 0, 150, 140}));
    EXPECT_EQ(pageOf(kept.data.program, 1), (RECT{151, 0, 16251, 150}));
}

} // namespace
