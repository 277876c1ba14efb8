#include "ChildProcess.h"
#include "FileText.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {

// Generous: only a broken program waits this long.
constexpr auto kDeadline = std::chrono::seconds(60);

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
    const QStringList arguments{QStringLiteral("a b"), QStringLiteral("$(touch x)"), QStringLiteral(";"),
                                QStringLiteral("*"),   QStringLiteral("节目"),       QString()};
    ASSERT_EQ(runHelper(QStringList{QStringLiteral("write-args"), out} + arguments), 0);
    EXPECT_EQ(readText(out), arguments.join(QLatin1Char('\n')));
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
    EXPECT_EQ(readText(dir.filePath(QStringLiteral("stdin"))), QStringLiteral("/dev/null"));
}

TEST(ChildProcess, RefusesWhatItCannotStart)
{
    QString error;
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
    EXPECT_FALSE(child->waitForExit(std::chrono::milliseconds(0)));
    EXPECT_TRUE(child->isRunning());
    // Its process number is the one whose parent is this process.
    const QString status = readText(QStringLiteral("/proc/%1/status").arg(child->processId()));
    EXPECT_TRUE(status.contains(QStringLiteral("\nPPid:\t%1\n").arg(::getpid()))) << status.toStdString();

    ASSERT_TRUE(child->terminate());
    ASSERT_TRUE(child->waitForExit(kDeadline));
    EXPECT_EQ(child->exitSignal(), SIGTERM);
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
        if (!c.keepObject)
            child.reset();
        EXPECT_TRUE(eventually([&] { return processGone(pid); })) << c.what << ": left as a zombie";
        if (c.keepObject) {
            EXPECT_FALSE(child->isRunning()) << c.what;
            EXPECT_TRUE(child->waitForExit(std::chrono::milliseconds(0))) << c.what;
            EXPECT_EQ(child->exitSignal(), SIGTERM) << c.what;
        }
    }
}
