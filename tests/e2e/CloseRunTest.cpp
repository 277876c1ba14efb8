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
    // Copies what the program needs to run into `root`/bin.
    ::testing::AssertionResult prepare(const QString& root)
    {
        m_run.setup().inFolder(root);
        return m_run.prepare();
    }

    QString folder() const { return m_run.folder(); }
    QString optionsFile() const { return m_run.path(QStringLiteral("config/Tavisco/options.json")); }

    // Writes options as the software settings store them.
    template <typename Write> void writeOptions(Write write)
    {
        OptionStore::setFolder(m_run.path(QStringLiteral("config/Tavisco")));
        write();
        OptionStore::setFolder(QString());
    }

    void startProgram(const QStringList& arguments)
    {
        ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), arguments));
    }
    int starts() const { return m_run.output().count("corvane.startup: started"); }

    // Seconds from now to a time of day that a start beginning now safely reaches before it:
    // twice the time a start to "started" takes in this folder (a loaded machine or a
    // sanitizer makes it slow), and at least 15. Measured by one start and close.
    int pastTheStartUp()
    {
        const auto begin = std::chrono::steady_clock::now();
        startProgram({});
        if (!m_run.waitFor([&] { return starts() == 1; }))
            return 120;
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_TRUE(m_run.terminate());
        m_run.clearOutput();
        return std::max(15, 2 * int(std::chrono::ceil<std::chrono::seconds>(took).count()) + 5);
    }

    ChildRun m_run{ChildRun::Setup()
                       .mainProgramOnly()
                       .withFolders({QStringLiteral("config/Tavisco")})
                       .tracing(true)
                       .logging(kCorvaneInfo)};
};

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
    const QString program = disk.filePath(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, twoPages(), TimerSection::Saved, form));

    // A first run leaves auto.pro and the options behind.
    startProgram({program});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
    ASSERT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));

    // The second run: the disk fills while it runs, then it is closed.
    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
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

    startProgram({program});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(readFile(pageFile), text) << "the page of the open program was removed";
    EXPECT_FALSE(QFile::exists(stray)) << "a file that no page refers to stays";

    // The next start plays the same program from auto.pro, with its page.
    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(readFile(pageFile), text);
}

// Seconds since 1970 of a moment `seconds` from now, as the settings store a time of day.
DWORD secondsFromNow(int seconds)
{
    return static_cast<DWORD>(QDateTime::currentDateTime().addSecs(seconds).toSecsSinceEpoch());
}

TEST_F(CloseRun, TheDailyRestartClosesAndStartsTheProgramAgainInTheSameFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const QString program = dir.path() + QStringLiteral("/show.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, twoPages(), TimerSection::Saved, form));
    // Start-up takes a few seconds (the welcome box): the restart comes after it.
    const DWORD restart = secondsFromNow(pastTheStartUp());
    writeOptions([&] { CRWRegistry::SetAutoRestartSoftware(1, restart); });

    startProgram({program});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 2; })) << "not started again\n"
                                                              << m_run.output().toStdString();
    EXPECT_TRUE(m_run.output().contains("closing for the set restart"));
    EXPECT_FALSE(m_run.output().contains("another instance runs")) << "the lock was still held";
    // The same program with the same arguments: it opened the program file again.
    EXPECT_EQ(m_run.output().count("corvane.frame: closed"), 1);
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(m_run.output().count("corvane.frame: closed"), 2);
}

// Daily mode: auto.pro holds the base program, whose one timed entry opens and plays another
// program; the daily restart comes while it plays. Neither that close nor the next run's close
// writes auto.pro or has the library save its data, so the base program stays in auto.pro.
TEST_F(CloseRun, InDailyModeTheDailyRestartDuringATimedEntryKeepsTheBaseProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const QDateTime entryStart = QDateTime::currentDateTime().addSecs(pastTheStartUp());
    const QString timed = dir.path() + QStringLiteral("/timed.pro");
    ProgramFileData other;
    other.rcScreen = RECT{100, 100, 400, 300};
    other.program.AddPage(0, RECT{0, 0, 100, 100}, 0x00FF0000);
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(timed, other, TimerSection::Saved, form));
    ProgramFileData base = twoPages();
    auto entry = std::make_unique<LedTimer>();
    entry->strDateFrom = entryStart.date().toString(Qt::ISODate);
    entry->strDateTo = entry->strDateFrom; // one window, from its start for an hour
    entry->strTimeFrom = entryStart.time().toString(QStringLiteral("HH:mm:ss"));
    entry->strTimeTo = QStringLiteral("01:00:00");
    entry->strFile = timed;
    entry->strWeekText = QStringLiteral("No weekday limit");
    base.timers.push_back(std::move(entry));
    const QString automatic = folder() + QStringLiteral("auto.pro");
    ASSERT_TRUE(ProgramFile::Save(automatic, base, TimerSection::Automatic, form));
    const QByteArray baseProgram = readFile(automatic);
    const DWORD restart = static_cast<DWORD>(entryStart.addSecs(5).toSecsSinceEpoch());
    writeOptions([&] {
        CRWRegistry::SetDaliyMode(1);
        CRWRegistry::SetAutoRestartSoftware(1, restart);
    });
    QFile::remove(m_run.tracePath());

    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 2; })) << "not started again\n"
                                                              << m_run.output().toStdString();
    EXPECT_TRUE(m_run.output().contains("closing for the set restart"));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(readFile(automatic), baseProgram) << "auto.pro no longer holds the base program";
    const QByteArray trace = readFile(m_run.tracePath());
    const QByteArray firstRun = trace.left(trace.indexOf("CloseUsbPort"));
    EXPECT_TRUE(firstRun.contains("SetProgramStart\t1")) << "the timed entry did not play before the restart";
    EXPECT_FALSE(trace.contains("SaveData\t1")) << "the library saved its data";
}

TEST_F(CloseRun, TheDailyClosingClosesAndTheProgramOpensAgainAtItsOpeningTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const DWORD close = secondsFromNow(pastTheStartUp());
    const DWORD open = close + 6;
    writeOptions([&] { CRWRegistry::SetAutoOpenAndCloseSoftware(1, open, close); });

    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
    ASSERT_TRUE(m_run.waitFor([&] { return m_run.output().contains("corvane.frame: closed"); }))
        << m_run.output().toStdString();
    EXPECT_TRUE(m_run.output().contains("closing at the set time"));
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 2; })) << "not opened again\n"
                                                              << m_run.output().toStdString();
    EXPECT_GE(QDateTime::currentDateTime().toSecsSinceEpoch(), qint64(open)) << "opened before its time";
    EXPECT_TRUE(m_run.terminate());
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
    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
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

    startProgram({program});
    ASSERT_TRUE(m_run.waitFor([&] { return starts() == 1; })) << m_run.output().toStdString();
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
