#include "ChildRun.h"
#include "StandInFiles.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

// What stands in a start-up file's place, and the words the program's output must then hold.
struct StandIn
{
    const char* name;
    std::function<bool(const QString&)> make;
    const char* reason;
};

const StandIn kFifo{"FIFO", [](const QString& p) { return makeFifo(p); },
                    "is not a regular file (it is a FIFO)"};
const StandIn kHuge{"1.5 GiB", [](const QString& p) { return makeSparseFile(p, qint64(3) << 29); },
                    "is too large"};

// A folder of its own for one program run: program folder, working folder, option store and
// runtime folder; the program runs offscreen.
class RunFolder
{
public:
    bool prepare()
    {
        return m_dir.isValid() && copyProgramFolder(path(QStringLiteral("bin"))) &&
               QDir().mkpath(path(QStringLiteral("config/Tavisco"))) &&
               QDir().mkpath(path(QStringLiteral("work"))) && QDir().mkpath(path(QStringLiteral("run"))) &&
               QFile::setPermissions(path(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Starts `program` of the program folder and waits until its output holds `expected`, or
    // it ended, or the deadline passed; then ends it. Returns the output.
    QByteArray runUntil(const QString& program, const QByteArray& expected) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path(QStringLiteral("work")));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(path(QStringLiteral("bin/")) + program, QStringList());
        if (!process.waitForStarted(30000))
            return "not started";
        QByteArray output;
        // Generous: a loaded machine starts the programs slowly.
        const QDeadlineTimer deadline(120000);
        while (!output.contains(expected) && !deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 500)));
            output += process.readAll();
        }
        // Whatever box it shows next: ended through its own handle.
        process.kill();
        process.waitForFinished(30000);
        return output + process.readAll();
    }

private:
    QTemporaryDir m_dir;
};

struct Case
{
    const char* program;
    const char* file; // relative to the test's folder
    StandIn standIn;
};

// Each start-up file of the three programs, replaced by a FIFO (whose open would wait for a
// writer for ever) or a sparse file of 1.5 GiB: the program says which file it did not read and
// why, goes on, and leaves the thing where it was.
TEST(StartupFilesRun, AStartUpFileThatIsNoRegularFileOrTooLargeIsRefusedWithItsName)
{
    const Case cases[] = {
        {"corvane", "bin/setting.ini", kFifo},
        {"corvane", "bin/setting.ini", kHuge},
        {"corvane", "config/Tavisco/options.json", kFifo},
        {"corvane", "config/Tavisco/options.json", kHuge},
        {"corvane", "bin/Language/English.ini", kHuge},
        {"pelmark", "work/config.ini", kFifo},
        {"pelmark", "work/config.ini", kHuge},
        {"pelmark", "bin/Light.dat", kFifo},
        {"pelmark", "bin/Light.dat", kHuge},
        {"pelmark", "bin/libRavendo.so", kFifo},
        {"sorbeck", "config/Tavisco/options.json", kFifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.file + " " + c.standIn.name);
        RunFolder run;
        ASSERT_TRUE(run.prepare());
        const QString file = run.path(QLatin1String(c.file));
        QFile::remove(file);
        if (QLatin1String(c.file).startsWith(QLatin1String("bin/Language/")))
            QFile::remove(run.path(QStringLiteral("bin/setting.ini"))); // so every language file is read
        ASSERT_TRUE(c.standIn.make(file));

        const QByteArray said = file.toUtf8() + ' ' + c.standIn.reason;
        const QByteArray output = run.runUntil(QLatin1String(c.program), said);
        EXPECT_TRUE(output.contains(said)) << output.toStdString();
        // Kept where it was, or moved aside whole; never replaced by another file.
        const QFileInfo info(file);
        if (info.exists()) {
            EXPECT_EQ(info.size(), c.standIn.name == kHuge.name ? qint64(3) << 29 : 0) << "replaced";
        }
    }
}

} // namespace
