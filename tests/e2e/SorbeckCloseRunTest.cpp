// The card tool run offscreen and told to end by a signal.
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>

namespace {

// True once the process blocks `signal` (so that a signal sent from now on is kept for its
// reader instead of ending the process), waiting at most `deadline`.
bool blocksSignal(ChildRun& run, int signal, std::chrono::milliseconds deadline)
{
    const QString status = QStringLiteral("/proc/%1/status").arg(run.process().processId());
    const quint64 bit = quint64(1) << (signal - 1);
    return run.waitFor(
        [&] {
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("SigBlk:"))
                    return (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
            return false;
        },
        deadline);
}

} // namespace

// SIGTERM and SIGINT close the tool as its close button does, and it says so; with no card
// write in progress it ends with status 0.
TEST(SorbeckCloseRun, ACloseSignalWithNoWriteInProgressClosesTheToolCleanly)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ChildRun run(ChildRun::Setup()
                         .withFolders({QStringLiteral("config/Tavisco")})
                         .workingIn(QStringLiteral("work"))
                         .logging(QStringLiteral("sorbeck.close.info=true")));
        ASSERT_TRUE(run.prepare());
        ASSERT_TRUE(run.start(QStringLiteral("sorbeck")));
        ASSERT_TRUE(blocksSignal(run, signal, std::chrono::seconds(60))) << run.output().toStdString();
        ::kill(pid_t(run.process().processId()), signal);
        EXPECT_TRUE(run.finish()) << "ended by the signal, or not cleanly";
        EXPECT_TRUE(run.output().contains("close requested: no card write in progress"))
            << run.output().toStdString();
    }
}
