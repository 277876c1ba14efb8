/*
 * Tests the message queue each thread has. The tests post to a thread by its id, take messages in
 * order with getMessage and peekMessage, and check the quit message. They also cover posts that
 * fail because the thread is gone or the queue is full, posts from several threads at once, and
 * waits that end when their WorkerThread is stopped. A WorkerThread starts suspended and runs its
 * body only after resume, so anything posted to it before then waits in its queue.
 */
#include "ThreadMessages.h"
#include "Event.h"
#include "MessageIds.h"
#include "PlatformTestSupport.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {
} // namespace

TEST(ThreadMessages, PostedMessagesArriveInOrderAndPeekCanLeaveThem)
{
    const ThreadId self = currentThreadId();
    ASSERT_NE(self, kNoThread);
    EXPECT_EQ(currentThreadId(), self);
    ASSERT_EQ(postThreadMessage(self, WM_USER + 1, 10, -1), PostResult::Posted);
    ASSERT_EQ(postThreadMessage(self, WM_USER + 2, 20, -2), PostResult::Posted);

    Message message;
    // NoRemove only looks at the head, so the getMessage that follows still gets WM_USER + 1. A
    // zero time-out returns at once because something is already queued.
    ASSERT_TRUE(peekMessage(message, PeekMode::NoRemove));
    EXPECT_EQ(message.message, WM_USER + 1u);
    ASSERT_EQ(getMessage(message, std::chrono::milliseconds(0)), GetResult::Message);
    EXPECT_EQ(message.message, WM_USER + 1u);
    // A message posted to a thread rather than to a window carries kNoHandle as its window.
    EXPECT_EQ(message.window, kNoHandle);
    EXPECT_EQ(message.wParam, 10u);
    EXPECT_EQ(message.lParam, -1);
    // In its default mode peekMessage removes what it returns, so the next peek finds the queue
    // empty and the 1 ms wait times out.
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.message, WM_USER + 2u);
    EXPECT_FALSE(peekMessage(message));
    EXPECT_EQ(getMessage(message, std::chrono::milliseconds(1)), GetResult::TimedOut);
}

TEST(ThreadMessages, QuitIsReportedWithItsExitCode)
{
    // Takes no thread id: the quit goes to the calling thread's own queue, and getMessage reports
    // it as Quit with the exit code in wParam.
    postQuitMessage(7);
    Message message;
    ASSERT_EQ(getMessage(message, std::chrono::milliseconds(0)), GetResult::Quit);
    EXPECT_EQ(message.wParam, 7u);
}

TEST(ThreadMessages, PostToAThreadThatEndedOrNeverExistedFails)
{
    EXPECT_EQ(postThreadMessage(kNoThread, WM_USER, 0, 0), PostResult::NoSuchThread);
    EXPECT_EQ(postThreadMessage(0x7FFFFFF0u, WM_USER, 0, 0), PostResult::NoSuchThread);

    WorkerThread worker;
    ASSERT_TRUE(worker.create([] {}));
    const ThreadId id = worker.threadId();
    EXPECT_TRUE(isThreadAlive(id));
    // Queued while the worker is still suspended.
    EXPECT_EQ(postThreadMessage(id, WM_USER, 0, 0), PostResult::Posted);
    worker.resume();
    ASSERT_TRUE(worker.join(kGenerous));
    // Once joined, the thread is gone and its id takes no more posts.
    EXPECT_FALSE(isThreadAlive(id));
    EXPECT_EQ(postThreadMessage(id, WM_PLAYITEMDONE, 0, 0), PostResult::NoSuchThread);
}

TEST(ThreadMessages, AFullQueueRefusesInsteadOfGrowing)
{
    WorkerThread worker; // suspended: nobody takes from its queue
    ASSERT_TRUE(worker.create([] {}));
    PostResult last = PostResult::Posted;
    int accepted = 0;
    // The cap of a million keeps the loop finite if the queue never refuses; the QueueFull check
    // then fails instead of the test hanging.
    while (last == PostResult::Posted && accepted < 1'000'000) {
        last = postThreadMessage(worker.threadId(), WM_USER, 0, 0);
        accepted += last == PostResult::Posted;
    }
    EXPECT_EQ(last, PostResult::QueueFull);
    EXPECT_GT(accepted, 1000);
    // The worker was never resumed, so its body never runs and stop only ends the thread.
    worker.stop(kGenerous);
}

TEST(ThreadMessages, MessagesPostedFromManyThreadsAllArrive)
{
    const ThreadId self = currentThreadId();
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::unique_ptr<WorkerThread>> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.push_back(std::make_unique<WorkerThread>());
        // Each sender puts its index in wParam and a count from 0 to 199 in lParam.
        ASSERT_TRUE(senders.back()->create([self, t] {
            for (int i = 0; i < kEach; ++i)
                postThreadMessage(self, WM_USER, WParam(t), i);
        }));
        senders.back()->resume();
    }
    std::vector<int> next(kThreads, 0);
    Message message;
    // The senders run at the same time, so their messages interleave in any order, and only each
    // sender's own order is checked. For example, once sender 2's messages 0 and 1 are taken,
    // next[2] is 2, and its next message must carry lParam 2.
    for (int n = 0; n < kThreads * kEach; ++n) {
        ASSERT_EQ(getMessage(message, kGenerous), GetResult::Message);
        const auto t = message.wParam;
        // Checks the index before it is used on next.
        ASSERT_LT(t, WParam(kThreads));
        EXPECT_EQ(message.lParam, next[t]++) << "messages of one sender stay in order";
    }
    for (auto& sender : senders)
        EXPECT_TRUE(sender->join(kGenerous));
}

// A thread blocked with a long time-out wakes as soon as it is stopped: each kind of
// wait is tried on a worker, which must end long before its own time-out.
TEST(ThreadMessages, LongWaitsEndAtOnceWhenTheThreadIsStopped)
{
    struct Case
    {
        const char* name;
        std::function<bool()> waitReportsStop;
    };
    // Nothing sets this event, so a wait on it can end only by time-out or by stop. The body keeps
    // its own copy, and that copy shares the event's state.
    const Event never;
    const std::vector<Case> cases = {
        {"getMessage",
         [] {
             Message m;
             return getMessage(m, std::chrono::seconds(600)) == GetResult::Stopped;
         }},
        {"waitForEvent",
         [never] { return waitForEvent(never, std::chrono::seconds(600)).status == WaitStatus::Stopped; }},
        {"waitForEventsOrMessage",
         [never] {
             // With WaitMode::All and kInfinite, a stop is the only way this wait can end.
             return waitForEventsOrMessage({never}, WaitMode::All, kInfinite).status == WaitStatus::Stopped;
         }},
        {"interruptibleSleep", [] { return !interruptibleSleep(std::chrono::seconds(600)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body sets this just before it blocks, so stop is called while the wait is starting
        // or already under way.
        Event waiting;
        auto reported = std::make_shared<std::atomic<bool>>(false);
        WorkerThread worker;
        // c is taken by reference; that holds because the worker is stopped and finished within
        // the same pass of the loop.
        ASSERT_TRUE(worker.create([&c, waiting, reported]() mutable {
            waiting.set();
            reported->store(c.waitReportsStop());
        }));
        worker.resume();
        ASSERT_EQ(waitForEvent(waiting, kGenerous).status, WaitStatus::Signalled);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(worker.stop(kGenerous));
        // Ending well inside kGenerous, far short of the 600 s waits, shows that the stop woke the
        // wait and no time-out ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, kGenerous);
        EXPECT_TRUE(reported->load());
    }
}
