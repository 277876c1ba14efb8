#pragma once

#include "Clock.h"
#include "Message.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Internal to the message layer: the state of one thread that uses it (id, posted and
// sent messages, timers, stop flag) and the one condition variable that every wait of
// that thread sleeps on. Anything that can end a wait calls wake().
// Contexts are shared: senders, events and the registry keep them alive; a context whose
// thread has ended is closed and refuses everything posted to it.
class ThreadContext
{
public:
    using RealTime = std::chrono::steady_clock::time_point;

    // A message sent and awaited by another thread.
    struct Sent
    {
        enum State
        {
            Pending,
            Running,
            Done,
            Abandoned,
            ThreadEnded,
            TargetGone
        };
        Message message;
        std::shared_ptr<ThreadContext> sender;
        std::atomic<int> state{Pending};
        LResult result = 0;
    };

    static constexpr std::size_t kQueueLimit = 10000;
    static constexpr Timeout kMinimumTimerPeriod{10};

    // The calling thread's context, made and registered on first use.
    static std::shared_ptr<ThreadContext> current();
    // A live context by id; null for a thread that ended or never existed.
    static std::shared_ptr<ThreadContext> find(ThreadId id);
    // A registered context for a thread about to be started; that thread adopts it.
    static std::shared_ptr<ThreadContext> createForNewThread();
    static void adoptOnCurrentThread(std::shared_ptr<ThreadContext> context);

    ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    ThreadId id() const { return m_id; }

    // Called as the thread ends: posts fail from now on, waiting senders are released.
    void close();
    bool isClosed() const;

    // Any thread.
    PostResult post(const Message& message);
    bool postSent(const std::shared_ptr<Sent>& sent);
    bool setTimer(Handle target, WParam id, Timeout period);
    bool killTimer(Handle target, WParam id);
    void killTimersOf(Handle target);
    void requestStop();
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    void wake();
    // The hook runs (on the waking thread) after every wake; the Qt drain uses it.
    void setWakeHook(std::function<void()> hook);

    // What one look at the queue found, taken under one lock: a sent message to run (always
    // removed), else a posted message, else a due timer tick; with the generation seen and
    // the real time at which the earliest timer falls due.
    struct Poll
    {
        enum Kind
        {
            Nothing,
            SentMessage,
            Posted
        } kind = Nothing;
        std::shared_ptr<Sent> sent;
        Message message;
        std::uint64_t generation = 0;
        RealTime timerDeadline = RealTime::max();
    };

    // Owner thread only.
    Poll poll(bool remove);
    std::shared_ptr<Sent> takeSent();
    bool hasInput();
    // Real time at which the earliest timer falls due (max when there is none).
    RealTime nextTimerDeadline();
    std::uint64_t generation();
    // Sleeps until wake() moved the generation past `seen` or `deadline` passed;
    // false on time-out.
    bool waitForChange(std::uint64_t seen, RealTime deadline);

private:
    struct Timer
    {
        Handle target;
        WParam id;
        Timeout period;
        Clock::SteadyTime due;
    };

    Timer* earliestDueTimerLocked(Clock::SteadyTime now);
    RealTime timerDeadlineLocked(Clock::SteadyTime clockNow, RealTime realNow) const;
    // Wakes the owner after the generation moved (called without the lock).
    void notifyOwner();

    const ThreadId m_id;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::uint64_t m_generation = 0;
    bool m_closed = false;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    std::mutex m_hookMutex;
    std::function<void()> m_wakeHook;
};

// Converts a time-out into a real deadline (max for kInfinite).
ThreadContext::RealTime deadlineAfter(Timeout timeout);
