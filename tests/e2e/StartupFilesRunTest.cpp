#include "ChildRun.h"
#include "StandInFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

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

bool isFifo(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Whether the stand-in is still at `file` or at a name the program set it aside under
// ("<file>.unreadable-...").
bool standInKept(const QString& file, const StandIn& standIn)
{
    const QFileInfo info(file);
    const QDir folder = info.dir();
    const QStringList names =
        folder.entryList({info.fileName() + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (name != info.fileName() && !name.startsWith(info.fileName() + QLatin1String(".unreadable-")))
            continue;
        const QFileInfo candidate(path);
        const bool same = standIn.name == kHuge.name
                              ? candidate.isFile() && candidate.size() == qint64(3) << 29
                              : isFifo(path);
        if (same)
            return true;
    }
    return false;
}

// Starts `program` of the run's program folder and waits until its output holds `expected`, or
// it ended, or the deadline passed; then ends it. Returns the output.
QByteArray runUntil(ChildRun& run, const QString& program, const QByteArray& expected)
{
    if (!run.start(program))
        return "not started";
    // Generous: a loaded machine starts the programs slowly.
    run.waitForOutput(expected);
    // Whatever box it shows next: ended through its own handle.
    run.kill();
    return run.output();
}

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
        // A folder of its own for each run: program folder, working folder, option store and
        // runtime folder; the program runs offscreen.
        ChildRun run(ChildRun::Setup()
                         .withFolders({QStringLiteral("config/Tavisco")})
                         .workingIn(QStringLiteral("work")));
        ASSERT_TRUE(run.prepare());
        const QString file = run.path(QLatin1String(c.file));
        QFile::remove(file);
        if (QLatin1String(c.file).startsWith(QLatin1String("bin/Language/")))
            QFile::remove(run.path(QStringLiteral("bin/setting.ini"))); // so every language file is read
        ASSERT_TRUE(c.standIn.make(file));

        const QByteArray said = file.toUtf8() + ' ' + c.standIn.reason;
        const QByteArray output = runUntil(run, QLatin1String(c.program), said);
        EXPECT_TRUE(output.contains(said)) << output.toStdString();
        // Kept where it was, or moved aside whole beside it (a store may then write a new file
        // in its place); never replaced by another file.
        EXPECT_TRUE(standInKept(file, c.standIn)) << "replaced";
    }
}

} // namespace
