/*
 * Tests BackgroundJob, which runs one piece of work at a time off the owner's thread and hands the
 * function the work returns back to the owner's thread as an event. Work can post reports to the
 * owner, check a cancel flag, throw, or outlive its destroyed job. The runEventsUntil helper pumps
 * the owner's event loop, because results and reports arrive only as events. Promises act as gates
 * that hold the work in place while the test checks the job's state.
 */
#include "BackgroundJob.h"
#include "PlatformTestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs the owner's events until `done` holds or the deadline passes.
template <typename Predicate> bool runEventsUntil(Predicate done)
{
    // The deadline bounds the loop so a result that never arrives fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Checking done() once more lets a result that arrived during the last pass still count.
    return done();
}

} // namespace

TEST(BackgroundJob, RunsOneJobAtATimeAndHandsItsResultToTheOwnersThread)
{
    BackgroundJob job;
    std::promise<void> gate;
    // The work blocks on this shared future until gate.set_value(), so the job is still running
    // during the checks that follow.
    std::shared_future<void> open = gate.get_future().share();
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    // It starts as true, so the test fails if the handed-back function never runs or sees the job
    // still running.
    bool runningWhenDone = true;
    ASSERT_TRUE(job.start([&, open](const BackgroundJob::Control&) {
        open.wait();
        workThread = QThread::currentThread();
        return std::function<void()>([&] {
            doneThread = QThread::currentThread();
            runningWhenDone = job.isRunning();
        });
    }));
    EXPECT_TRUE(job.isRunning());
    EXPECT_FALSE(job.start([](const BackgroundJob::Control&) { return std::function<void()>(); }))
        << "a second job while the first runs";
    // With the work held at the gate, a zero timeout must report that the job has not ended.
    EXPECT_FALSE(job.wait(0ms));

    gate.set_value();
    ASSERT_TRUE(job.wait(kGenerous));
    EXPECT_FALSE(job.isRunning());
    // wait() returns once the work ends, but the returned function is still queued for this
    // thread, so events must be pumped.
    ASSERT_TRUE(runEventsUntil([&] { return doneThread != nullptr; }));
    EXPECT_EQ(doneThread, QThread::currentThread());
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_FALSE(runningWhenDone) << "the job counts as ended by the time its result is handed over";

    // Starting again after the first job ends shows the job can be reused.
    bool second = false;
    ASSERT_TRUE(job.start(
        [&](const BackgroundJob::Control&) { return std::function<void()>([&] { second = true; }); }));
    EXPECT_TRUE(runEventsUntil([&] { return second; }));
}

TEST(BackgroundJob, ACancelledJobStopsAndItsReportsArriveInOrder)
{
    BackgroundJob job;
    std::vector<int> reports;
    bool ended = false;
    ASSERT_TRUE(job.start([&](const BackgroundJob::Control& control) {
        int step = 0;
        const auto deadline = std::chrono::steady_clock::now() + kGenerous;
        // Reports until asked to stop (the owner asks once it has seen three reports).
        while (!control.cancelled() && std::chrono::steady_clock::now() < deadline) {
            // step is captured by value, and only steps 0 to 2 post, so reports equals {0, 1, 2}
            // only if the posts run in order.
            if (step < 3)
                control.post([&reports, step] { reports.push_back(step); });
            ++step;
            std::this_thread::yield();
        }
        // This is true when the loop ended because of cancel and false when the deadline ran out,
        // so ended becomes true only on a real cancel.
        const bool cancelled = control.cancelled();
        return std::function<void()>([&ended, cancelled] { ended = cancelled; });
    }));
    ASSERT_TRUE(runEventsUntil([&] { return reports.size() == 3; }));
    job.cancel();
    ASSERT_TRUE(job.wait(kGenerous));
    ASSERT_TRUE(runEventsUntil([&] { return ended; })) << "the work saw the request to stop";
    EXPECT_EQ(reports, (std::vector<int>{0, 1, 2}));
}

// The work owns what it uses; what it hands back after its owner is gone is dropped.
TEST(BackgroundJob, NothingReachesAnOwnerThatIsGone)
{
    // These shared pointers are copied into the work so the gate and counters outlive both the job
    // and this scope.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    auto finished = std::make_shared<std::promise<bool>>();
    std::future<bool> sawCancel = finished->get_future();
    auto delivered = std::make_shared<std::atomic<int>>(0);
    {
        BackgroundJob job;
        ASSERT_TRUE(job.start([open, finished, delivered](const BackgroundJob::Control& control) {
            open.wait();
            control.post([delivered] { ++*delivered; });
            finished->set_value(control.cancelled());
            return std::function<void()>([delivered] { ++*delivered; });
        }));
    } // destroyed while the work waits, without waiting for it
    // Opening the gate after the job is gone lets the work post and return to an owner that no
    // longer exists.
    gate->set_value();
    ASSERT_EQ(sawCancel.wait_for(kGenerous), std::future_status::ready);
    EXPECT_TRUE(sawCancel.get()) << "destroying the job asks it to stop";
    // The work runs on the global pool, so draining the pool makes sure it has finished before
    // pending events are processed.
    ASSERT_TRUE(
        QThreadPool::globalInstance()->waitForDone(int(std::chrono::milliseconds(kGenerous).count())));
    QCoreApplication::processEvents();
    // A count of zero means neither the posted report nor the returned function reached this
    // thread.
    EXPECT_EQ(delivered->load(), 0);
}

TEST(BackgroundJob, AJobThatThrowsEndsWithNothingHandedBack)
{
    BackgroundJob job;
    ASSERT_TRUE(job.start([](const BackgroundJob::Control&) -> std::function<void()> {
        // The exception ends the work with no function to hand back, and the job must still accept
        // a new start.
        throw std::runtime_error("disk gone");
    }));
    ASSERT_TRUE(job.wait(kGenerous));
    EXPECT_FALSE(job.isRunning());
    bool next = false;
    ASSERT_TRUE(job.start(
        [&](const BackgroundJob::Control&) { return std::function<void()>([&] { next = true; }); }));
    EXPECT_TRUE(runEventsUntil([&] { return next; }));
}

// A job counts as ended only once what its work captured is gone: a waiter may then take
// back what it shared with the job.
TEST(BackgroundJob, WhatTheWorkCapturedIsReleasedBeforeTheJobEnds)
{
    // The release order is a race, so repeating it 20 times makes a lucky single pass less likely.
    for (int round = 0; round < 20; ++round) {
        BackgroundJob job;
        auto shared = std::make_shared<int>(round);
        const std::weak_ptr<int> watch = shared;
        ASSERT_TRUE(job.start(
            [held = std::move(shared)](const BackgroundJob::Control&) { return std::function<void()>(); }));
        ASSERT_TRUE(job.wait(kGenerous));
        // The pointer is expired right after wait() returns, which shows the closure was destroyed
        // before the job counted as ended.
        EXPECT_TRUE(watch.expired()) << "round " << round;
    }
}
