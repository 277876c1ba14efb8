/*
 * Each Event holds a shared State with its signalled flag and the ThreadContexts now waiting on
 * it. set marks the flag and wakes every registered waiter. A wait registers the calling thread
 * with each event for its whole length, then loops: it tries to take the events (any one, or all
 * at once), checks for messages, a stop request and the deadline, and sleeps until the thread's
 * generation changes or the wake time passes. Taking an auto-reset event clears it, so only one
 * waiter takes each set.
 */
#include "Event.h"

#include "ThreadContext.h"

#include <algorithm>
#include <mutex>

struct Event::State
{
    explicit State(bool autoReset, bool set) : autoReset(autoReset), signalled(set) {}

    const bool autoReset;
    std::mutex mutex;
    bool signalled;
    std::vector<std::shared_ptr<ThreadContext>> waiters;
};

Event::Event(Reset reset, bool initiallySet)
    : m_state(std::make_shared<State>(reset == Reset::Auto, initiallySet))
{
}

void Event::set() const
{
    // The waiters are copied under the lock, so a wait may register or leave while they are being
    // woken.
    std::vector<std::shared_ptr<ThreadContext>> waiters;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->signalled = true;
        waiters = m_state->waiters;
    }
    // Woken outside the event's lock: a waiter takes its own lock before an event's.
    for (const auto& waiter : waiters)
        waiter->wake();
}

void Event::reset() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->signalled = false;
}

bool Event::isSet() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->signalled;
}

// The waiting side; a friend of Event so that the shared state stays private.
struct EventWaits
{
    using StatePtr = std::shared_ptr<Event::State>;

    static std::vector<StatePtr> statesOf(const std::vector<Event>& events)
    {
        std::vector<StatePtr> states;
        states.reserve(events.size());
        for (const Event& event : events)
            states.push_back(event.m_state);
        return states;
    }

    // Registers the waiting thread with every event for the length of one wait.
    class Registration
    {
    public:
        Registration(const std::vector<StatePtr>& states, std::shared_ptr<ThreadContext> self)
            : m_states(states), m_self(std::move(self))
        {
            for (const auto& state : m_states) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->waiters.push_back(m_self);
            }
        }
        ~Registration()
        {
            for (const auto& state : m_states) {
                std::lock_guard<std::mutex> lock(state->mutex);
                auto& waiters = state->waiters;
                // Removes one entry per listed state, matching the single push for it; an event
                // listed twice was added twice and is removed twice.
                const auto it = std::find(waiters.begin(), waiters.end(), m_self);
                if (it != waiters.end())
                    waiters.erase(it);
            }
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        // A reference is enough: the states vector belongs to wait and is declared before the
        // registration, so it outlives it.
        const std::vector<StatePtr>& m_states;
        std::shared_ptr<ThreadContext> m_self;
    };

    static int takeAny(const std::vector<StatePtr>& states)
    {
        // The lowest signalled index wins, so earlier events are preferred when several are set;
        // the index is into the caller's vector.
        for (std::size_t i = 0; i < states.size(); ++i) {
            std::lock_guard<std::mutex> lock(states[i]->mutex);
            if (states[i]->signalled) {
                if (states[i]->autoReset)
                    states[i]->signalled = false;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // All or nothing: the events are locked together, in one order for every waiter.
    static bool takeAll(const std::vector<StatePtr>& states)
    {
        std::vector<Event::State*> order;
        for (const auto& state : states)
            order.push_back(state.get());
        // Sorting by address is what makes the order shared. unique drops an event listed twice,
        // whose mutex this thread would otherwise lock twice.
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
        std::vector<std::unique_lock<std::mutex>> locks;
        locks.reserve(order.size());
        for (Event::State* state : order)
            locks.emplace_back(state->mutex);
        // Returning here releases every lock and leaves every event as it was when any one is
        // unset.
        for (Event::State* state : order) {
            if (!state->signalled)
                return false;
        }
        for (Event::State* state : order) {
            if (state->autoReset)
                state->signalled = false;
        }
        return true;
    }

    static WaitResult wait(const std::vector<Event>& events, WaitMode mode, Timeout timeout, bool messages)
    {
        const auto self = ThreadContext::current();
        const auto states = statesOf(events);
        const Registration registration(states, self);
        const auto deadline = deadlineAfter(timeout);
        // With no events, All falls back to Any, whose empty scan never succeeds, so such a wait
        // ends only by message, stop or timeout.
        const bool waitAll = mode == WaitMode::All && !states.empty();
        for (;;) {
            // Read before the checks, so a wake that lands between them and the sleep shows up as
            // a changed generation.
            const auto seen = self->generation();
            if (waitAll) {
                if (takeAll(states))
                    return {WaitStatus::Signalled, 0};
            } else {
                const int index = takeAny(states);
                if (index >= 0)
                    return {WaitStatus::Signalled, index};
            }
            if (messages && self->hasInput())
                return {WaitStatus::Message, -1};
            if (self->stopRequested())
                return {WaitStatus::Stopped, -1};
            if (std::chrono::steady_clock::now() >= deadline)
                return {WaitStatus::TimedOut, -1};
            // A timer falling due counts as input only when messages are waited for.
            const auto wakeAt = messages ? std::min(deadline, self->nextTimerDeadline()) : deadline;
            self->waitForChange(seen, wakeAt);
        }
    }
};

WaitResult waitForEvent(const Event& event, Timeout timeout)
{
    return EventWaits::wait({event}, WaitMode::Any, timeout, false);
}

WaitResult waitForEvents(const std::vector<Event>& events, WaitMode mode, Timeout timeout)
{
    return EventWaits::wait(events, mode, timeout, false);
}

WaitResult waitForEventsOrMessage(const std::vector<Event>& events, WaitMode mode, Timeout timeout)
{
    return EventWaits::wait(events, mode, timeout, true);
}

bool interruptibleSleep(Timeout duration)
{
    // The empty list makes this a plain sleep; it returns false only when a stop request cut it
    // short.
    return EventWaits::wait({}, WaitMode::Any, duration, false).status != WaitStatus::Stopped;
}
