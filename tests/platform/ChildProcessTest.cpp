/*
 * Tests for starting a second process. Each test starts the helper program named by kHelper with a
 * command word, then reads back what the helper wrote or checks how it ended. runHelper is the
 * common path: start, a bounded wait, then the exit code. The later tests keep the returned handle
 * to send signals, to check reaping, and to start from an open descriptor through
 * ChildProcess::Image. Files the helper writes go into a QTemporaryDir and are read back with
 * readText.
 */
#include "ChildProcess.h"
#include "FileText.h"
#include "PlatformTestSupport.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Generous: only a broken program waits this long.
constexpr auto kDeadline = std::chrono::seconds(60);

// Returns -1 when the start fails, the wait runs out or no exit code is reported, so a test that
// expects 0 or 7 fails instead of hanging; the start error is printed with the failed expectation.
int runHelper(const QStringList& arguments, const ChildProcess::Options& options = {})
{
    QString error;
    auto child = ChildProcess::start(kHelper, arguments, options, &error);
    EXPECT_TRUE(child) << error.toStdString();
    if (!child || !child->waitForExit(kDeadline))
        return -1;
    return child->exitCode().value_or(-1);
}

} // namespace

TEST(ChildProcess, ExitCodeComesBack)
{
    EXPECT_EQ(runHelper({QStringLiteral("exit"), QStringLiteral("7")}), 7);
    EXPECT_EQ(runHelper({QStringLiteral("exit"), QStringLiteral("0")}), 0);
}

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args"));
    // A shell would change each of these: it would split at the space, run the command
    // substitution and expand the glob. The Chinese argument checks the text encoding, and the
    // empty string checks that an empty argument is kept and not dropped.
    const QStringList arguments{QStringLiteral("a b"), QStringLiteral("$(touch x)"), QStringLiteral(";"),
                                QStringLiteral("*"),   QStringLiteral("节目"),       QString()};
    ASSERT_EQ(runHelper(QStringList{QStringLiteral("write-args"), out} + arguments), 0);
    EXPECT_EQ(readText(out), arguments.join(QLatin1Char('\n')));
    // A shell would have run touch in the test's working folder and created x there.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

TEST(ChildProcess, WorkingFolderAndHiddenStreams)
{
    QTemporaryDir dir;
    ChildProcess::Options options;
    options.workingDirectory = dir.path();
    ASSERT_EQ(runHelper({QStringLiteral("cwd"), dir.filePath(QStringLiteral("cwd"))}, options), 0);
    EXPECT_EQ(QDir(readText(dir.filePath(QStringLiteral("cwd")))).canonicalPath(),
              QDir(dir.path()).canonicalPath());

    ChildProcess::Options hidden;
    hidden.hidden = true;
    ASSERT_EQ(runHelper({QStringLiteral("stdin"), dir.filePath(QStringLiteral("stdin"))}, hidden), 0);
    // With hidden set, the helper's standard input resolves to /dev/null.
    EXPECT_EQ(readText(dir.filePath(QStringLiteral("stdin"))), QStringLiteral("/dev/null"));
}

TEST(ChildProcess, RefusesWhatItCannotStart)
{
    QString error;
    // A bare name is refused, not looked up, and each refusal fills error.
    EXPECT_FALSE(ChildProcess::start(QStringLiteral("platform_core_helper"), {}, &error)); // not absolute
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(ChildProcess::start(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ChildProcess, EndedThroughItsOwnHandle)
{
    auto child = ChildProcess::start(kHelper, {QStringLiteral("wait")});
    ASSERT_TRUE(child);
    // A zero wait only looks; the helper is still paused, so no exit is reported.
    EXPECT_FALSE(child->waitForExit(std::chrono::milliseconds(0)));
    EXPECT_TRUE(child->isRunning());
    // Its process number is the one whose parent is this process.
    const QString status = readText(QStringLiteral("/proc/%1/status").arg(child->processId()));
    EXPECT_TRUE(status.contains(QStringLiteral("\nPPid:\t%1\n").arg(::getpid()))) << status.toStdString();

    ASSERT_TRUE(child->terminate());
    ASSERT_TRUE(child->waitForExit(kDeadline));
    EXPECT_EQ(child->exitSignal(), SIGTERM);
    // A death by signal also reports 128 plus the signal number as the exit code, 143 for SIGTERM.
    EXPECT_EQ(child->exitCode(), 128 + SIGTERM);
    // Once it has ended, nothing more is sent through the handle.
    EXPECT_FALSE(child->kill());
    EXPECT_FALSE(child->isRunning());
}

namespace {

// Whether process `pid` is gone from the process table, or still there as a zombie.
bool processGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Waits for `done` up to the deadline, looking again whenever a millisecond has passed.
template <typename Condition> bool eventually(Condition done)
{
    // Each failed look first checks the steady clock and gives up only once kDeadline has passed;
    // between looks the loop only yields the thread.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(ChildProcess, AnEndedProgramIsReapedWithoutAnyoneWaiting)
{
    struct Case
    {
        const char* what;
        bool keepObject;
    } cases[] = {
        {"object kept, nobody waits", true},
        {"object dropped while it runs", false},
    };
    for (const Case& c : cases) {
        auto child = ChildProcess::start(kHelper, {QStringLiteral("wait")});
        ASSERT_TRUE(child) << c.what;
        const qint64 pid = child->processId();
        ASSERT_FALSE(processGone(pid)) << c.what;
        // It ends while nobody waits for it.
        ASSERT_TRUE(child->terminate()) << c.what;
        // Dropping the object before the helper has ended checks that its end is still collected
        // with no handle left.
        if (!c.keepObject)
            child.reset();
        // The /proc entry stays while an ended process is unreaped, so its disappearance shows
        // that something collected it.
        EXPECT_TRUE(eventually([&] { return processGone(pid); })) << c.what << ": left as a zombie";
        if (c.keepObject) {
            EXPECT_FALSE(child->isRunning()) << c.what;
            // After the reap, the kept object still reports the exit and SIGTERM without having to
            // wait.
            EXPECT_TRUE(child->waitForExit(std::chrono::milliseconds(0))) << c.what;
            EXPECT_EQ(child->exitSignal(), SIGTERM) << c.what;
        }
    }
}

// Whatever this process holds, however it was opened, a started program gets its standard
// streams and nothing more; one started from a descriptor also gets those it is handed, under
// their own numbers, and is found through no path (its name is anything).
TEST(ChildProcess, TheProgramGetsTheStandardStreamsOnly)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("fds"));
    // Descriptors of this process that a program would keep unless the start closes them.
    int ends[2];
    // Neither pipe end nor the folder is opened close-on-exec, so only the start itself can keep
    // them from the helper.
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd readEnd(ends[0]);
    const UniqueFd writeEnd(ends[1]);
    const UniqueFd folder(::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder.valid());
    const UniqueFd helper(::open(QFile::encodeName(kHelper).constData(), O_PATH | O_CLOEXEC));
    ASSERT_TRUE(helper.valid());
    ChildProcess::Options hidden;
    hidden.hidden = true;
    ChildProcess::Image image;
    image.executable = helper.get();
    // argv[0] names no real file, so the start can only use the descriptor; the helper's fds
    // command writes its arguments from argv[3] on.
    image.leading = {"/no/such/program", "fds", QFile::encodeName(out)};
    ChildProcess::Image handing = image;
    handing.passed = {folder.get()};
    // The handed descriptor keeps its own number next to the standard streams, for example "0 1 2
    // 5" if the folder was opened as 5.
    const QString handed = QStringLiteral("0 1 2 %1").arg(folder.get());

    const struct
    {
        const char* what;
        std::function<std::unique_ptr<ChildProcess>(QString*)> start;
        QString descriptors;
    } cases[] = {
        {"by path",
         [&](QString* error) {
             return ChildProcess::start(kHelper, {QStringLiteral("fds"), out}, {}, error);
         },
         QStringLiteral("0 1 2")},
        {"by path, hidden",
         [&](QString* error) {
             return ChildProcess::start(kHelper, {QStringLiteral("fds"), out}, hidden, error);
         },
         QStringLiteral("0 1 2")},
        {"from a descriptor", [&](QString* error) { return ChildProcess::start(image, {}, {}, error); },
         QStringLiteral("0 1 2")},
        {"from a descriptor, hidden",
         [&](QString* error) { return ChildProcess::start(image, {}, hidden, error); },
         QStringLiteral("0 1 2")},
        {"handed one",
         [&](QString* error) { return ChildProcess::start(handing, {QStringLiteral("more")}, {}, error); },
         handed + QStringLiteral("\nmore")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps a case from passing on what an earlier case wrote.
        QFile::remove(out);
        QString error;
        std::unique_ptr<ChildProcess> child = c.start(&error);
        ASSERT_TRUE(child) << error.toStdString();
        ASSERT_TRUE(child->waitForExit(kDeadline));
        EXPECT_EQ(child->exitCode(), 0);
        EXPECT_EQ(readText(out).toStdString(), c.descriptors.toStdString());
    }
    // What the descriptor holds must be a program.
    QString error;
    // The executable now points at the folder descriptor; the refusal's error names the leading
    // argv[0], not a path.
    image.executable = folder.get();
    EXPECT_FALSE(ChildProcess::start(image, {}, {}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("/no/such/program"))) << error.toStdString();
}
