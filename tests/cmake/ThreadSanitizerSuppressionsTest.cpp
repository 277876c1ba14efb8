// The thread sanitizer's suppressions (cmake/tsan.supp) hide what Qt's own code does, never a
// race between two of our threads that passes through Qt's implicitly shared data.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

struct RaceRun
{
    int exitCode = -1;
    QByteArray output;
};

RaceRun runSharedImage(const QString& mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(LED_SHARED_IMAGE_RACE), {mode});
    RaceRun run;
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

constexpr char kRaceReport[] = "WARNING: ThreadSanitizer: data race";

} // namespace

TEST(ThreadSanitizerSuppressions, ReportARaceOnOneImageBetweenTwoOfOurThreads)
{
#ifndef LED_SANITIZE_THREAD
    GTEST_SKIP() << "only the thread sanitizer's build sees the race";
#else
    const RaceRun run = runSharedImage(QStringLiteral("race"));
    EXPECT_TRUE(run.output.contains(kRaceReport)) << run.output.toStdString();
    // The sanitizer's own exit status for a run with reports.
    EXPECT_EQ(run.exitCode, 66) << run.output.toStdString();
#endif
}

TEST(ThreadSanitizerSuppressions, StayQuietWhenALockOrdersTheSameAccesses)
{
    const RaceRun run = runSharedImage(QStringLiteral("locked"));
    EXPECT_FALSE(run.output.contains("ThreadSanitizer")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}
