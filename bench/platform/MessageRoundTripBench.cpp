// Post-to-wake round trip between two threads through the message layer, and the time a
// worker blocked in a long wait takes to wake when it is stopped; each reported next to a
// plain std::condition_variable doing the same in the same run.
// Counters: median and 99th percentile in microseconds for each, and their ratio.
#include "Event.h"
#include "MessageIds.h"
#include "ThreadMessages.h"
#include "WorkerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

// Sets the counters: medians and 99th percentiles of both, and the ratio of the medians.
void report(benchmark::State& state, const std::string& name, const std::vector<double>& samples,
            const std::vector<double>& baselineSamples)
{
    const double median = percentile(samples, 0.5);
    const double baselineMedian = percentile(baselineSamples, 0.5);
    state.counters[name + "_median_us"] = median;
    state.counters[name + "_p99_us"] = percentile(samples, 0.99);
    state.counters["condvar_median_us"] = baselineMedian;
    state.counters["condvar_p99_us"] = percentile(baselineSamples, 0.99);
    state.counters["ratio_to_condvar"] = baselineMedian > 0 ? median / baselineMedian : 0.0;
}

// The baseline: one flag under a mutex, two condition variables, each side notifying after
// it has unlocked, as the message layer's queues do (a waiter woken while the notifier
// still holds the lock would only block on it again).
class ConditionPingPong
{
public:
    ConditionPingPong() : m_thread([this] { serve(); }) {}
    ~ConditionPingPong()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_toWorker.notify_one();
        m_thread.join();
    }
    double roundTripMicroseconds()
    {
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ball = 1;
        }
        m_toWorker.notify_one();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_toMain.wait(lock, [this] { return m_ball == 2; });
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

private:
    void serve()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_toWorker.wait(lock, [this] { return m_ball == 1 || m_quit; });
                if (m_quit)
                    return;
                m_ball = 2;
            }
            m_toMain.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_toWorker;
    std::condition_variable m_toMain;
    int m_ball = 0;
    bool m_quit = false;
    std::thread m_thread;
};

// The same exchange as thread messages: post, wake in getMessage, post back.
class MessagePingPong
{
public:
    MessagePingPong()
    {
        const ThreadId main = currentThreadId();
        m_worker.create([main] {
            Message message;
            while (getMessage(message) == GetResult::Message)
                postThreadMessage(main, WM_USER + 1, message.wParam, 0);
        });
        m_worker.resume();
    }
    ~MessagePingPong() { m_worker.stop(std::chrono::seconds(30)); }

    double roundTripMicroseconds()
    {
        const auto start = Clock::now();
        postThreadMessage(m_worker.threadId(), WM_USER, 0, 0);
        Message message;
        getMessage(message);
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

private:
    WorkerThread m_worker;
};

void BM_PostToWakeRoundTrip(benchmark::State& state)
{
    ConditionPingPong baseline;
    MessagePingPong messages;
    std::vector<double> baselineSamples;
    std::vector<double> messageSamples;
    constexpr int kBlock = 500;
    for (auto _ : state) {
        // Alternating blocks, so both see the same load on a shared machine while each
        // pair of threads stays warm within its block.
        for (int i = 0; i < kBlock; ++i)
            baselineSamples.push_back(baseline.roundTripMicroseconds());
        for (int i = 0; i < kBlock; ++i)
            messageSamples.push_back(messages.roundTripMicroseconds());
    }
    report(state, "message", messageSamples, baselineSamples);
}

// Microseconds from a stop request to the moment a worker blocked in getMessage with a
// ten-minute time-out is running again.
double stopToWakeMicroseconds()
{
    auto wokeAt = std::make_shared<std::atomic<Clock::rep>>(0);
    Event waiting;
    WorkerThread worker;
    worker.create([wokeAt, waiting] {
        waiting.set();
        Message message;
        getMessage(message, std::chrono::minutes(10));
        wokeAt->store(Clock::now().time_since_epoch().count());
    });
    worker.resume();
    waitForEvent(waiting, std::chrono::seconds(30));
    // Let it fall asleep in its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    worker.requestStop();
    worker.join(std::chrono::seconds(30));
    const Clock::duration woke(wokeAt->load());
    return std::chrono::duration<double, std::micro>(woke - start.time_since_epoch()).count();
}

// The same with a thread blocked on a plain condition variable and a flag.
double conditionStopToWakeMicroseconds()
{
    std::mutex mutex;
    std::condition_variable stop;
    bool stopped = false;
    bool waiting = false;
    Clock::time_point wokeAt;
    std::thread thread([&] {
        std::unique_lock<std::mutex> lock(mutex);
        waiting = true;
        stop.notify_all();
        stop.wait_for(lock, std::chrono::minutes(10), [&] { return stopped; });
        wokeAt = Clock::now();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        stop.wait(lock, [&] { return waiting; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    stop.notify_all();
    thread.join();
    return std::chrono::duration<double, std::micro>(wokeAt - start).count();
}

void BM_StopToWake(benchmark::State& state)
{
    std::vector<double> baselineSamples;
    std::vector<double> stopSamples;
    for (auto _ : state) {
        baselineSamples.push_back(conditionStopToWakeMicroseconds());
        stopSamples.push_back(stopToWakeMicroseconds());
    }
    report(state, "stop", stopSamples, baselineSamples);
}

} // namespace

BENCHMARK(BM_StopToWake)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostToWakeRoundTrip)->Iterations(40)->Unit(benchmark::kMicrosecond);
