/*
 * Checks that childRunProblems() passes only a clean close and flags a crash, a non-zero exit and
 * each kind of sanitizer heading.
 */
#include "ChildRun.h"

#include <gtest/gtest.h>

TEST(ChildRun, CrashesExitStatusesAndSanitizerReportsFailARun)
{
    // The crash case carries exit code 0 and empty output, so the crash alone must fail it.
    const struct
    {
        const char* what;
        QProcess::ExitStatus status;
        int code;
        QByteArray output;
        bool clean;
    } cases[] = {
        {"clean close", QProcess::NormalExit, 0, "corvane.frame: closed\n", true},
        {"crash", QProcess::CrashExit, 0, "", false},
        {"failed start-up", QProcess::NormalExit, 1, "", false},
        {"leak", QProcess::NormalExit, 0, "==12==ERROR: LeakSanitizer: detected memory leaks\n", false},
        {"address error", QProcess::NormalExit, 0, "==12==ERROR: AddressSanitizer: heap-use-after-free\n",
         false},
        {"data race", QProcess::NormalExit, 0, "WARNING: ThreadSanitizer: data race (pid=12)\n", false},
        {"undefined behaviour", QProcess::NormalExit, 0,
         "a.cpp:3:5: runtime error: signed integer overflow\n", false},
    };
    // c.what names the failing case in the message.
    for (const auto& c : cases)
        EXPECT_EQ(childRunProblems(c.status, c.code, c.output).isEmpty(), c.clean) << c.what;
}
