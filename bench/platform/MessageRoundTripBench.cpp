// Post-to-wake round trip between two threads through the message layer, reported next
// to a plain std::condition_variable ping-pong measured in the same run.
// Counters: median and 99th percentile in microseconds for each, and their ratio.
#include "MessageIds.h"
#include "ThreadMessages.h"
#include "WorkerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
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

// The baseline: one flag under a mutex, two condition variables.
class ConditionPingPong
{
public:
    ConditionPingPong()
        : m_thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                m_toWorker.wait(lock, [this] { return m_ball == 1 || m_quit; });
                if (m_quit)
                    return;
                m_ball = 2;
                m_toMain.notify_one();
            }
        })
    {
    }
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
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ball = 1;
        m_toWorker.notify_one();
        m_toMain.wait(lock, [this] { return m_ball == 2; });
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

private:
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
    const double baselineMedian = percentile(baselineSamples, 0.5);
    const double messageMedian = percentile(messageSamples, 0.5);
    state.counters["message_median_us"] = messageMedian;
    state.counters["message_p99_us"] = percentile(messageSamples, 0.99);
    state.counters["condvar_median_us"] = baselineMedian;
    state.counters["condvar_p99_us"] = percentile(baselineSamples, 0.99);
    state.counters["ratio_to_condvar"] = baselineMedian > 0 ? messageMedian / baselineMedian : 0.0;
}

} // namespace

BENCHMARK(BM_PostToWakeRoundTrip)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
