// The thread sanitizer's suppressions (cmake/tsan.supp) hide what Qt's own code does, never a
// race between two of our threads: not one that passes through Qt's implicitly shared data,
// nor one whose stacks pass through Qt's event loop.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

struct RaceRun
{
    int exitCode = -1;
    QByteArray output;
};

RaceRun runChild(const QString& program, const QString& mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {mode});
    RaceRun run;
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

constexpr char kRaceReport[] = "WARNING: ThreadSanitizer: data race";

// Each child, in the mode that races and in the mode that orders the same accesses.
const struct
{
    const char* name;
    const char* program;
    const char* orderedMode;
} kChildren[] = {
    {"one QImage painted and copied", LED_SHARED_IMAGE_RACE, "locked"},
    {"a thread started from a timer's slot and a later call of it", LED_TIMER_THREAD_RACE, "ordered"},
};

} // namespace

TEST(ThreadSanitizerSuppressions, ReportARaceBetweenTwoOfOurThreads)
{
#ifndef LED_SANITIZE_THREAD
    GTEST_SKIP() << "only the thread sanitizer's build sees the race";
#else
    for (const auto& child : kChildren) {
        SCOPED_TRACE(child.name);
        const RaceRun run = runChild(QString::fromUtf8(child.program), QStringLiteral("race"));
        EXPECT_TRUE(run.output.contains(kRaceReport)) << run.output.toStdString();
        // The sanitizer's own exit status for a run with reports.
        EXPECT_EQ(run.exitCode, 66) << run.output.toStdString();
    }
#endif
}

TEST(ThreadSanitizerSuppressions, StayQuietWhenTheSameAccessesAreOrdered)
{
    for (const auto& child : kChildren) {
        SCOPED_TRACE(child.name);
        const RaceRun run = runChild(QString::fromUtf8(child.program), QString::fromUtf8(child.orderedMode));
        EXPECT_FALSE(run.output.contains("ThreadSanitizer")) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}
