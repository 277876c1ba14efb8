/*
 * Tests that a QueueDrainer created on the test thread delivers the message layer's traffic
 * through a Qt event loop. It covers posts and sends from a WorkerThread reaching registered
 * targets on that thread, timers ticking, and a posted quit being reported by signal. Each test
 * registers a FunctionTarget whose handler quits the fixture's loop once the expected message
 * arrives, then checks what the handler recorded. If runUntilQuit returns false, the 30-second
 * deadline ended the loop instead.
 */
#include "QueueDrainer.h"
#include "Event.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadMessages.h"
#include "Timers.h"
#include "WorkerThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A Qt event loop on this thread that runs until quit() or a generous deadline.
class QtLoop : public ::testing::Test
{
protected:
    void SetUp() override { m_loop = std::make_unique<QEventLoop>(); }
    void TearDown() override { m_loop.reset(); }
    // True when quit() ended the loop, false when the deadline did.
    bool runUntilQuit()
    {
        QTimer deadline;
        deadline.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            timedOut = true;
            m_loop->quit();
        });
        deadline.start(30000);
        // exec returns after either quit; timedOut tells which one ended it.
        m_loop->exec();
        return !timedOut;
    }

    std::unique_ptr<QEventLoop> m_loop;
};

} // namespace

TEST_F(QtLoop, PostFromAWorkerIsDispatchedOnTheGuiThread)
{
    QueueDrainer drainer;
    const ThreadId gui = currentThreadId();
    ThreadId handledOn = kNoThread;
    const Handle outputWindow =
        registerTarget(std::make_shared<FunctionTarget>([&](const Message& m) -> LResult {
            // Records the thread that ran the handler; it must be the thread that created the
            // drainer, not the worker that posted.
            if (m.message == WM_PLAYCYCLEDONE) {
                handledOn = currentThreadId();
                m_loop->quit();
            }
            return 0;
        }));
    WorkerThread worker;
    ASSERT_TRUE(worker.create([outputWindow] { postMessage(outputWindow, WM_PLAYCYCLEDONE, 0, 0); }));
    worker.resume();
    EXPECT_TRUE(runUntilQuit());
    EXPECT_EQ(handledOn, gui);
    EXPECT_TRUE(worker.join(std::chrono::seconds(30)));
    unregisterTarget(outputWindow);
}

TEST_F(QtLoop, SendFromAWorkerIsAnsweredByTheGuiThread)
{
    QueueDrainer drainer;
    const Handle outputWindow =
        registerTarget(std::make_shared<FunctionTarget>([&](const Message& m) -> LResult {
            if (m.message == WM_USER)
                m_loop->quit();
            // A non-zero result, so the worker can only see it if the handler ran and its return
            // value was carried back across threads.
            return m.message == WM_PLAYCYCLEDONE ? 0x4D4 : 0;
        }));
    auto answer = std::make_shared<std::atomic<LResult>>(0);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([outputWindow, answer] {
        // Blocks until the GUI thread's event loop has handled it.
        answer->store(sendMessage(outputWindow, WM_PLAYCYCLEDONE, 0, 0).value);
        // Posted only after the send returns, so the loop quits only after the answer is stored.
        postMessage(outputWindow, WM_USER, 0, 0);
    }));
    worker.resume();
    EXPECT_TRUE(runUntilQuit());
    EXPECT_EQ(answer->load(), 0x4D4);
    EXPECT_TRUE(worker.join(std::chrono::seconds(30)));
    unregisterTarget(outputWindow);
}

TEST_F(QtLoop, TimersOfGuiWindowsTickFromTheEventLoop)
{
    QueueDrainer drainer;
    int ticks = 0;
    // Declared before registration so that the handler, which captures it by reference, can kill
    // its own window's timer.
    Handle window = kNoHandle;
    window = registerTarget(std::make_shared<FunctionTarget>([&](const Message& m) -> LResult {
        // Counts only ticks of timer 4; on the third the timer is killed, so no further WM_TIMER
        // follows the end of the loop.
        if (m.message == WM_TIMER && m.wParam == 4 && ++ticks == 3) {
            killTimer(window, 4);
            m_loop->quit();
        }
        return 0;
    }));
    ASSERT_TRUE(setTimer(window, 4, std::chrono::milliseconds(10)));
    EXPECT_TRUE(runUntilQuit());
    EXPECT_EQ(ticks, 3);
    unregisterTarget(window);
}

TEST_F(QtLoop, QuitIsReportedNotDispatched)
{
    QueueDrainer drainer;
    int exitCode = -1;
    // quitPosted carries the code given to postQuitMessage; no target is registered, so the quit
    // reaches the test only through this signal.
    QObject::connect(&drainer, &QueueDrainer::quitPosted, [&](int code) {
        exitCode = code;
        m_loop->quit();
    });
    postQuitMessage(3);
    EXPECT_TRUE(runUntilQuit());
    EXPECT_EQ(exitCode, 3);
}
