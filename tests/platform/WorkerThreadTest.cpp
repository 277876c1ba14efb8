/*
 * Tests WorkerThread, a thread that is created suspended and runs its body only once resumed. The
 * tests cover the ways it can end: join with a time-out, stop, exit events, and handing the thread
 * to the Reaper when the object cannot or need not join it. Results pass from the body to the test
 * through atomics held by shared_ptr, or through Events. The body holds these by value, so they
 * stay valid after the WorkerThread object is gone.
 */
#include "WorkerThread.h"
#include "Event.h"
#include "MessageIds.h"
#include "PlatformTestSupport.h"
#include "Reaper.h"
#include "ThreadMessages.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <future>

namespace {
}

TEST(WorkerThread, RunsOnlyOnceResumedAndGetsWhatWasPostedMeanwhile)
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto firstMessage = std::make_shared<std::atomic<MessageId>>(0);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([ran, firstMessage] {
        ran->store(true);
        Message message;
        if (getMessage(message, kGenerous) == GetResult::Message)
            firstMessage->store(message.message);
    }));
    // A second create fails while the object already holds a thread.
    EXPECT_FALSE(worker.create([] {})) << "one thread per worker object";
    ASSERT_NE(worker.threadId(), kNoThread);
    // The thread and its queue exist from create onward, so a post made before resume waits and
    // becomes the body's first message.
    ASSERT_EQ(postThreadMessage(worker.threadId(), WM_PLAYITEMDONE, 0, 0), PostResult::Posted);
    // A zero-time-out join fails while the thread waits to be resumed, and the body has not run
    // yet.
    EXPECT_FALSE(worker.join(std::chrono::milliseconds(0)));
    EXPECT_FALSE(ran->load());
    worker.resume();
    ASSERT_TRUE(worker.join(kGenerous));
    EXPECT_TRUE(ran->load());
    EXPECT_EQ(firstMessage->load(), WM_PLAYITEMDONE);
    EXPECT_TRUE(worker.hasExited());
}

TEST(WorkerThread, ResumedThenStoppedAtOnceStillRunsItsBody)
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([ran] { ran->store(true); }));
    worker.resume();
    // A stop that comes right after resume does not cancel it: the body still runs.
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_TRUE(ran->load());
}

TEST(WorkerThread, StoppedBeforeResumeNeverRunsItsBody)
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([ran] { ran->store(true); }));
    // A stop made before resume ends the thread without running the body, and still returns true.
    EXPECT_TRUE(worker.stop(kGenerous));
    EXPECT_FALSE(ran->load());
}

TEST(WorkerThread, BelowNormalPriorityRaisesTheThreadsNiceness)
{
    // getpriority can return -1 as a real niceness, so errno is cleared first to tell an error
    // apart from that value.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    ASSERT_FALSE(base == -1 && errno != 0);
    // -100 lies below any niceness, so if the body never stored a value, the EXPECT_GT check
    // fails.
    auto niceness = std::make_shared<std::atomic<int>>(-100);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([niceness] { niceness->store(getpriority(PRIO_PROCESS, 0)); }));
    // Set before resume, so the body already runs at the new niceness. On Linux, getpriority with
    // PRIO_PROCESS and 0 reads the calling thread's value, which is why the caller is checked to
    // be unchanged.
    ASSERT_TRUE(worker.setPriority(ThreadPriority::BelowNormal));
    worker.resume();
    ASSERT_TRUE(worker.join(kGenerous));
    EXPECT_GT(niceness->load(), base);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), base) << "the calling thread keeps its own priority";
}

TEST(WorkerThread, ExitSignalsAreSetWhenTheThreadEnds)
{
    // Auto reset: the wait below uses the signal up, while exitedEvent stays set.
    Event anyWorkerExited(Event::Reset::Auto);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([] {}));
    worker.alsoSignalOnExit(anyWorkerExited);
    worker.resume();
    ASSERT_EQ(waitForEvent(anyWorkerExited, kGenerous).status, WaitStatus::Signalled);
    EXPECT_TRUE(worker.exitedEvent().isSet());
    Event late;
    // An event added after the thread ended is set at once, because no later exit will come to set
    // it.
    worker.alsoSignalOnExit(late);
    EXPECT_TRUE(late.isSet()) << "a signal added after the end is set at once";
    EXPECT_TRUE(worker.join(kGenerous));
}

TEST(WorkerThread, AnOverstayingWorkerIsSetAsideAndReapedWhenItReturns)
{
    // The body ignores the stop (as a worker stuck in a long outside call would) and
    // keeps using what it shares after the stop gave up on it.
    auto proceed = std::make_shared<std::promise<void>>();
    // A shared future lets the body block until the test releases it, after the WorkerThread
    // object is destroyed.
    auto gate = proceed->get_future().share();
    auto used = std::make_shared<std::vector<int>>(1000, 0);
    Event started;
    Event returned;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.create([gate, used, started, returned] {
            started.set();
            gate.wait();
            for (int& value : *used)
                ++value;
            returned.set();
        }));
        worker.resume();
        ASSERT_EQ(waitForEvent(started, kGenerous).status, WaitStatus::Signalled);
        // The 20 ms stop gives up: it returns false, the thread is still running, and the thread
        // is handed to the Reaper.
        EXPECT_FALSE(worker.stop(std::chrono::milliseconds(20)));
        EXPECT_FALSE(worker.hasExited());
        EXPECT_GE(Reaper::instance().pending(), 1u);
    } // the worker object is gone; its thread is not
    // Releasing the gate lets the set-aside thread finish. Its own shared_ptr copy keeps used
    // alive, and the Reaper then joins the thread.
    proceed->set_value();
    ASSERT_EQ(waitForEvent(returned, kGenerous).status, WaitStatus::Signalled);
    EXPECT_TRUE(Reaper::instance().waitUntilEmpty(kGenerous));
    EXPECT_EQ((*used)[999], 1);
}

TEST(WorkerThread, AnEndedWorkerLeavesItsJoinToTheReaper)
{
    Event gate;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.create([gate] { waitForEvent(gate, kGenerous); }));
        worker.resume();
        // releaseEnded refuses while the body is still running.
        EXPECT_FALSE(worker.releaseEnded()) << "not while the body runs";
        gate.set();
        ASSERT_EQ(waitForEvent(worker.exitedEvent(), kGenerous).status, WaitStatus::Signalled);
        // Once the thread has ended, its join is handed to the Reaper. The object then holds
        // nothing, so a second call fails and destroying the object has nothing to wait for.
        EXPECT_TRUE(worker.releaseEnded());
        EXPECT_TRUE(worker.hasExited());
        EXPECT_FALSE(worker.releaseEnded()) << "handed on once";
    } // nothing left to join here
    // The handed-on thread had already ended, so none are counted as running.
    EXPECT_EQ(Reaper::instance().running(), 0u);
    EXPECT_TRUE(Reaper::instance().waitUntilEmpty(kGenerous));
}

TEST(WorkerThread, DestroyingAFinishedWorkerJoinsIt)
{
    Event done;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.create([done] { done.set(); }));
        worker.resume();
        ASSERT_EQ(waitForEvent(done, kGenerous).status, WaitStatus::Signalled);
        ASSERT_EQ(waitForEvent(worker.exitedEvent(), kGenerous).status, WaitStatus::Signalled);
    }
    // Destroying a worker whose thread has ended joins it on the spot, so nothing is left pending
    // in the Reaper.
    EXPECT_EQ(Reaper::instance().pending(), 0u);
}
