/*
 * Tests Event waits: manual and auto reset, shared copies, waits on any or all of several events,
 * and waits that also end for a message posted to the thread's queue. The threaded tests run their
 * bodies on a WorkerThread, which is created and then resumed, and they report back through
 * further Events. The captured Events are copies that remain the same event, as
 * CopiesAreTheSameEvent checks.
 */
#include "Event.h"
#include "MessageIds.h"
#include "PlatformTestSupport.h"
#include "ThreadMessages.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
}

TEST(Event, ManualResetStaysSetForEveryWaiter)
{
    Event event(Event::Reset::Manual);
    // A manual event starts unset, so a zero wait times out.
    EXPECT_EQ(waitForEvent(event, std::chrono::milliseconds(0)).status, WaitStatus::TimedOut);
    event.set();
    EXPECT_EQ(waitForEvent(event, std::chrono::milliseconds(0)).status, WaitStatus::Signalled);
    // A second wait still finds it set; only reset clears it.
    EXPECT_EQ(waitForEvent(event, std::chrono::milliseconds(0)).status, WaitStatus::Signalled);
    EXPECT_TRUE(event.isSet());
    event.reset();
    EXPECT_FALSE(event.isSet());
}

TEST(Event, AutoResetReleasesOneWaiterAndResets)
{
    // The second argument starts the event set.
    Event event(Event::Reset::Auto, true);
    EXPECT_TRUE(event.isSet()); // looking does not take it
    EXPECT_EQ(waitForEvent(event, std::chrono::milliseconds(0)).status, WaitStatus::Signalled);
    // The successful wait took the event.
    EXPECT_FALSE(event.isSet());
    EXPECT_EQ(waitForEvent(event, std::chrono::milliseconds(0)).status, WaitStatus::TimedOut);
}

TEST(Event, CopiesAreTheSameEvent)
{
    Event event;
    Event copy = event;
    copy.set();
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event == copy);
    EXPECT_FALSE(event == Event());
}

TEST(Event, WaitForAnyNamesTheEventAndTakesOnlyIt)
{
    Event first(Event::Reset::Auto);
    Event second(Event::Reset::Auto);
    Event third(Event::Reset::Auto);
    second.set();
    third.set();
    const auto result = waitForEvents({first, second, third}, WaitMode::Any, std::chrono::milliseconds(0));
    EXPECT_EQ(result.status, WaitStatus::Signalled);
    // With second and third both set, index 1 is reported and only second is taken; third stays
    // set for a later wait.
    EXPECT_EQ(result.index, 1);
    EXPECT_FALSE(second.isSet());
    EXPECT_TRUE(third.isSet());
}

TEST(Event, WaitForAllTakesAllOrNone)
{
    Event a(Event::Reset::Auto);
    Event b(Event::Reset::Auto);
    a.set();
    // Only a is set, so the wait for all fails.
    EXPECT_EQ(waitForEvents({a, b}, WaitMode::All, std::chrono::milliseconds(0)).status,
              WaitStatus::TimedOut);
    EXPECT_TRUE(a.isSet()) << "a failed wait for all must not take the events that were set";
    b.set();
    EXPECT_EQ(waitForEvents({a, b}, WaitMode::All, std::chrono::milliseconds(0)).status,
              WaitStatus::Signalled);
    EXPECT_FALSE(a.isSet());
    EXPECT_FALSE(b.isSet());
}

TEST(Event, SetFromAnotherThreadWakesAWaiter)
{
    Event go;
    Event done;
    WorkerThread worker;
    // The lambda holds copies of go and done, which are the same events the test sets and waits
    // on.
    ASSERT_TRUE(worker.create([go, done] {
        if (waitForEvent(go, kInfinite).status == WaitStatus::Signalled)
            done.set();
    }));
    worker.resume();
    go.set();
    EXPECT_EQ(waitForEvent(done, kGenerous).status, WaitStatus::Signalled);
    EXPECT_TRUE(worker.join(kGenerous));
}

TEST(Event, AutoResetWakesExactlyOneOfManyWaiters)
{
    Event token(Event::Reset::Auto);
    auto taken = std::make_shared<std::atomic<int>>(0);
    Event counted(Event::Reset::Auto);
    std::vector<std::unique_ptr<WorkerThread>> workers;
    for (int i = 0; i < 3; ++i) {
        workers.push_back(std::make_unique<WorkerThread>());
        ASSERT_TRUE(workers.back()->create([token, taken, counted] {
            // Each worker loops and takes the token again after every count.
            while (waitForEvent(token, kInfinite).status == WaitStatus::Signalled) {
                ++*taken;
                counted.set();
            }
        }));
        workers.back()->resume();
    }
    for (int round = 1; round <= 5; ++round) {
        token.set();
        ASSERT_EQ(waitForEvent(counted, kGenerous).status, WaitStatus::Signalled);
        // There is one set per round and one count after each, so taken equal to round shows that
        // exactly one worker woke.
        EXPECT_EQ(taken->load(), round);
    }
    for (auto& worker : workers)
        EXPECT_TRUE(worker->stop(kGenerous));
    // Five after stopping shows that no waiter took the token a second time.
    EXPECT_EQ(taken->load(), 5);
}

TEST(Event, QueueAndEventsAreWaitedOnTogether)
{
    Event stop;
    EXPECT_EQ(waitForEventsOrMessage({stop}, WaitMode::Any, std::chrono::milliseconds(0)).status,
              WaitStatus::TimedOut);
    ASSERT_EQ(postThreadMessage(currentThreadId(), WM_PLAYITEMDONE, 0, 0), PostResult::Posted);
    // A message in the queue ends the wait with Message even though stop is unset.
    EXPECT_EQ(waitForEventsOrMessage({stop}, WaitMode::Any, kGenerous).status, WaitStatus::Message);
    // A plain event wait does not end for a message.
    EXPECT_EQ(waitForEvents({stop}, WaitMode::Any, std::chrono::milliseconds(0)).status,
              WaitStatus::TimedOut);
    Message message;
    // peekMessage takes the posted message off the queue.
    ASSERT_TRUE(peekMessage(message));
    stop.set();
    // With the queue empty and stop set, the wait reports stop's index, 0.
    EXPECT_EQ(waitForEventsOrMessage({stop}, WaitMode::Any, kGenerous).index, 0);
}

TEST(Event, WorkerLoopWakesForAPostFromAnotherThread)
{
    Event quit;
    auto items = std::make_shared<std::atomic<int>>(0);
    Event advanced(Event::Reset::Auto);
    WorkerThread worker;
    ASSERT_TRUE(worker.create([quit, items, advanced] {
        for (;;) {
            const auto result = waitForEventsOrMessage({quit}, WaitMode::Any, kInfinite);
            // Any result but Message, here quit being set, ends the loop and the thread.
            if (result.status != WaitStatus::Message)
                return;
            Message message;
            // Each wake drains the whole queue before waiting again.
            while (peekMessage(message)) {
                if (message.message == WM_PLAYITEMDONE) {
                    ++*items;
                    advanced.set();
                }
            }
        }
    }));
    worker.resume();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(postThreadMessage(worker.threadId(), WM_PLAYITEMDONE, 0, 0), PostResult::Posted);
        // Waiting for advanced before the next post makes items count one message per round.
        ASSERT_EQ(waitForEvent(advanced, kGenerous).status, WaitStatus::Signalled);
        EXPECT_EQ(items->load(), i);
    }
    quit.set();
    EXPECT_TRUE(worker.join(kGenerous));
}
