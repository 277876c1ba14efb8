// Whole runs of the main program offscreen around its close: a close on a full disk, the
// rich-text pages that must survive it, and the closes after which it starts again.
#include "ChildRun.h"
#include "FullFileSystem.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "RWRegistry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// What the program needs of its folder to run: itself, the sending library, its languages.
const char* const kProgramFiles[] = {"corvane", "libHextrane.so", "setting.ini"};

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile(from).permissions());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs of the program in a folder of the test's own (on a small file system when asked),
// with its own option store, runtime folder and library trace.
class CloseRun : public ::testing::Test
{
protected:
    // Copies the program into `root`/bin; false when a file could not be copied.
    bool prepare(const QString& root)
    {
        m_root = root;
        const QDir source(QStringLiteral(LED_PROGRAM_DIR));
        for (const char* name : kProgramFiles) {
            if (!copyFile(source.filePath(QLatin1String(name)), folder() + QLatin1String(name)))
                return false;
        }
        for (const QString& name : QDir(source.filePath(QStringLiteral("Language"))).entryList(QDir::Files)) {
            if (!copyFile(source.filePath(QStringLiteral("Language/") + name),
                          folder() + QStringLiteral("Language/") + name))
                return false;
        }
        QDir(m_root).mkpath(QStringLiteral("run"));
        QDir(m_root).mkpath(QStringLiteral("config/Tavisco"));
        return QFile::setPermissions(m_root + QStringLiteral("/run"), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
    }

    QString folder() const { return m_root + QStringLiteral("/bin/"); }
    QString optionsFile() const { return m_root + QStringLiteral("/config/Tavisco/options.json"); }

    // Writes options as the software settings store them.
    template <typename Write> void writeOptions(Write write)
    {
        OptionStore::setFolder(m_root + QStringLiteral("/config/Tavisco"));
        write();
        OptionStore::setFolder(QString());
    }

    void startProgram(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HEXTRANE_TRACE"), m_trace.path() + QStringLiteral("/trace"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.*.info=true"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(folder() + QStringLiteral("corvane"), arguments);
        ASSERT_TRUE(m_process.waitForStarted(30000));
    }

    // Waits, with a generous deadline, until `done` holds; false when the program ended first.
    template <typename Condition> bool waitFor(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAll();
            if (m_process.state() == QProcess::NotRunning)
                return done();
        }
        return done();
    }
    int starts() const { return m_output.count("corvane.startup: started"); }

    // Seconds from now to a time of day that a start beginning now safely reaches before it:
    // twice the time a start to "started" takes in this folder (a loaded machine or a
    // sanitizer makes it slow), and at least 15. Measured by one start and close.
    int pastTheStartUp()
    {
        const auto begin = std::chrono::steady_clock::now();
        startProgram({});
        if (!waitFor([&] { return starts() == 1; }))
            return 120;
        const auto took = std::chrono::steady_clock::now() - begin;
        terminateAndCheck();
        m_output.clear();
        return std::max(15, 2 * int(std::chrono::ceil<std::chrono::seconds>(took).count()) + 5);
    }

    // Ends the program through its close sequence; the run must have been clean.
    void terminateAndCheck()
    {
        m_process.terminate();
        ASSERT_TRUE(m_process.waitForFinished(60000)) << m_output.toStdString();
        m_output += m_process.readAll();
        EXPECT_EQ(childRunProblems(m_process, m_output), QString()) << m_output.toStdString();
    }

    QString m_root;
    QTemporaryDir m_trace;
    QProcess m_process;
    QByteArray m_output;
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
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    terminateAndCheck();
    ASSERT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));

    // The second run: the disk fills while it runs, then it is closed.
    m_output.clear();
    startProgram({});
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    std::map<QString, QByteArray> before;
    for (const QString& path :
         {folder() + QStringLiteral("auto.pro"), folder() + QStringLiteral("setting.ini"), optionsFile()})
        before[path] = readFile(path);
    ASSERT_TRUE(disk.fill());
    terminateAndCheck();
    EXPECT_TRUE(m_output.contains("corvane.frame: closed")) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("auto.pro")) << "the failed save of auto.pro is not in the log";
    EXPECT_TRUE(m_output.contains("options.json")) << "the failed save of the options is not in the log";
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
    ProgramFileData data = twoPages();
    data.program.AddItem(0, 0, 1, QString());
    PlayItemRef page;
    data.program.GetItem(page, 0, 0, 0);
    page->edit([&](PLAYITEMINFO& item) { item.strReserved = key; });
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
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    terminateAndCheck();
    EXPECT_EQ(readFile(pageFile), text) << "the page of the open program was removed";
    EXPECT_FALSE(QFile::exists(stray)) << "a file that no page refers to stays";

    // The next start plays the same program from auto.pro, with its page.
    m_output.clear();
    startProgram({});
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    terminateAndCheck();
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
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    ASSERT_TRUE(waitFor([&] { return starts() == 2; })) << "not started again\n" << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("closing for the set restart"));
    EXPECT_FALSE(m_output.contains("another instance runs")) << "the lock was still held";
    // The same program with the same arguments: it opened the program file again.
    EXPECT_EQ(m_output.count("corvane.frame: closed"), 1);
    terminateAndCheck();
    EXPECT_EQ(m_output.count("corvane.frame: closed"), 2);
}

TEST_F(CloseRun, TheDailyClosingClosesAndTheProgramOpensAgainAtItsOpeningTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(prepare(dir.path()));
    const DWORD close = secondsFromNow(pastTheStartUp());
    const DWORD open = close + 6;
    writeOptions([&] { CRWRegistry::SetAutoOpenAndCloseSoftware(1, open, close); });

    startProgram({});
    ASSERT_TRUE(waitFor([&] { return starts() == 1; })) << m_output.toStdString();
    ASSERT_TRUE(waitFor([&] { return m_output.contains("corvane.frame: closed"); }))
        << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("closing at the set time"));
    ASSERT_TRUE(waitFor([&] { return starts() == 2; })) << "not opened again\n" << m_output.toStdString();
    EXPECT_GE(QDateTime::currentDateTime().toSecsSinceEpoch(), qint64(open)) << "opened before its time";
    terminateAndCheck();
}

} // namespace
