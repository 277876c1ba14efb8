#include "PlatformTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct SignalCase
{
    const char* mode; // the helper's close-signal mode
    int signal;       // sent once it listens; 0 for none
    bool endsBySignal;
    const char* said; // what it prints when it took the request
};

} // namespace

// A program that reads its close signals: SIGTERM and SIGINT reach its event loop as a close
// request, also one that came before it listened; with nothing to take the request the
// process ends by the signal, as it would without the reader.
TEST(CloseSignal, SignalsReachTheEventLoopOrEndTheProcessAsByDefault)
{
    const SignalCase cases[] = {
        {"heard", SIGTERM, false, "close 15"}, {"heard", SIGINT, false, "close 2"},
        {"early", 0, false, "close 15"},       {"unheard", SIGTERM, true, ""},
        {"unheard", SIGINT, true, ""},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal));
        QProcess helper;
        helper.start(kHelper, {QStringLiteral("close-signal"), QLatin1String(c.mode)});
        ASSERT_TRUE(helper.waitForStarted(30000));
        QByteArray output;
        while (!output.contains("listening") && helper.waitForReadyRead(30000))
            output += helper.readAllStandardOutput();
        ASSERT_TRUE(output.contains("listening")) << output.toStdString();
        if (c.signal != 0)
            ::kill(pid_t(helper.processId()), c.signal);
        const bool ended = helper.waitForFinished(30000);
        if (!ended)
            helper.kill(); // ends the program started here, through its own handle
        ASSERT_TRUE(ended) << "deaf to the signal";
        output += helper.readAllStandardOutput();
        if (c.endsBySignal) {
            EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(helper.exitCode(), c.signal) << "ended by this signal";
        } else {
            EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(helper.exitCode(), 0);
            EXPECT_TRUE(output.contains(c.said)) << output.toStdString();
        }
    }
}
