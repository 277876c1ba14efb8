/*
 * Keeps one shared context per thread that uses the message layer, holding the messages posted to
 * it, the messages other threads send and await, and its timers, plus a registry that maps ids to
 * live contexts. Other threads change a context under its mutex; each change bumps a generation
 * counter and then notifies the condition variable and the optional wake hook. The owner polls for
 * sent messages first, then posted ones, then the earliest due timer, and sleeps in waitForChange
 * with the generation it last saw. A thread-local holder closes the context when its thread ends,
 * which unregisters it and releases waiting senders.
 */
#include "ThreadContext.h"

#include "MessageIds.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Leaked on purpose: threads set aside may still end after static destruction began.
struct Registry
{
    // Guards both contexts and nextId.
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadContext>> contexts;
    ThreadId nextId = 1;
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

ThreadId issueThreadId()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ThreadId id = r.nextId++;
    // Skips kNoThread and any id still registered, which matters once nextId wraps around.
    while (id == kNoThread || r.contexts.count(id) != 0)
        id = r.nextId++;
    return id;
}

// Closes the thread's context when the thread ends, whatever way it ends.
struct CurrentContext
{
    std::shared_ptr<ThreadContext> context;
    ~CurrentContext()
    {
        if (context)
            context->close();
    }
};

// The destructor of this thread-local object runs when its thread exits, which is what closes the
// context.
thread_local CurrentContext t_current;

void registerContext(const std::shared_ptr<ThreadContext>& context)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Keyed by id, replacing any entry already under that id.
    r.contexts[context->id()] = context;
}

} // namespace

ThreadContext::RealTime deadlineAfter(Timeout timeout)
{
    // max is the value waitForChange treats as a wait with no deadline.
    if (timeout == kInfinite)
        return ThreadContext::RealTime::max();
    const auto now = std::chrono::steady_clock::now();
    // A negative timeout is clamped to zero, giving a deadline of now.
    return now + std::max(timeout, Timeout::zero());
}

std::shared_ptr<ThreadContext> ThreadContext::current()
{
    if (!t_current.context) {
        t_current.context = std::make_shared<ThreadContext>();
        registerContext(t_current.context);
    }
    return t_current.context;
}

std::shared_ptr<ThreadContext> ThreadContext::find(ThreadId id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.contexts.find(id);
    return it == r.contexts.end() ? nullptr : it->second;
}

std::shared_ptr<ThreadContext> ThreadContext::createForNewThread()
{
    auto context = std::make_shared<ThreadContext>();
    registerContext(context);
    return context;
}

void ThreadContext::adoptOnCurrentThread(std::shared_ptr<ThreadContext> context)
{
    // Only replaces the thread-local pointer; it neither registers nor closes anything.
    t_current.context = std::move(context);
}

ThreadContext::ThreadContext() : m_id(issueThreadId()) {}

void ThreadContext::close()
{
    std::deque<std::shared_ptr<Sent>> sent;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Makes close idempotent, so a second call returns at once.
        if (m_closed)
            return;
        m_closed = true;
        m_posted.clear();
        m_timers.clear();
        // The sent messages are swapped out so that their senders are woken after both locks are
        // released.
        sent.swap(m_sent);
    }
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.contexts.find(m_id);
        // Erases the entry only if it is this context.
        if (it != r.contexts.end() && it->second.get() == this)
            r.contexts.erase(it);
    }
    for (const auto& s : sent) {
        int expected = Sent::Pending;
        // Only messages still Pending become ThreadEnded and wake their sender; one already
        // Running, Done or Abandoned keeps its state.
        if (s->state.compare_exchange_strong(expected, Sent::ThreadEnded))
            s->sender->wake();
    }
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_wakeHook = nullptr;
}

bool ThreadContext::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

PostResult ThreadContext::post(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return PostResult::NoSuchThread;
        if (m_posted.size() >= kQueueLimit)
            return PostResult::QueueFull;
        m_posted.push_back(message);
        // The generation is bumped under the same lock the waiter checks it under, so a wait that
        // is about to start cannot miss the change.
        ++m_generation;
    }
    notifyOwner();
    return PostResult::Posted;
}

bool ThreadContext::postSent(const std::shared_ptr<Sent>& sent)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_sent.push_back(sent);
        ++m_generation;
    }
    notifyOwner();
    return true;
}

bool ThreadContext::setTimer(Handle target, WParam id, Timeout period)
{
    // A shorter period, 0 included, is raised to kMinimumTimerPeriod.
    period = std::max(period, kMinimumTimerPeriod);
    const auto due = Clock::instance().steadyNow() + period;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                     [&](const Timer& t) { return t.target == target && t.id == id; });
        // A timer with the same target and id is replaced, so its schedule restarts from now.
        if (it != m_timers.end())
            *it = Timer{target, id, period, due};
        else
            m_timers.push_back(Timer{target, id, period, due});
        ++m_generation; // the owner may be sleeping towards a later deadline
    }
    notifyOwner();
    return true;
}

bool ThreadContext::killTimer(Handle target, WParam id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.target == target && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void ThreadContext::killTimersOf(Handle target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timers.erase(
        std::remove_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.target == target; }),
        m_timers.end());
}

void ThreadContext::requestStop()
{
    m_stop.store(true, std::memory_order_release);
    wake();
}

void ThreadContext::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
    }
    notifyOwner();
}

void ThreadContext::notifyOwner()
{
    // Only the owner thread ever sleeps on this condition variable.
    m_wakeup.notify_one();
    // The hook runs under m_hookMutex, so a hook that calls setWakeHook would deadlock.
    std::lock_guard<std::mutex> lock(m_hookMutex);
    if (m_wakeHook)
        m_wakeHook();
}

void ThreadContext::setWakeHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_wakeHook = std::move(hook);
}

std::shared_ptr<ThreadContext::Sent> ThreadContext::takeSent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sent.empty())
        return nullptr;
    auto sent = std::move(m_sent.front());
    m_sent.pop_front();
    return sent;
}

ThreadContext::Timer* ThreadContext::earliestDueTimerLocked(Clock::SteadyTime now)
{
    Timer* earliest = nullptr;
    for (Timer& timer : m_timers) {
        // Considers only timers already due, and keeps the first one when two are due at the same
        // time.
        if (timer.due <= now && (!earliest || timer.due < earliest->due))
            earliest = &timer;
    }
    return earliest;
}

ThreadContext::Poll ThreadContext::poll(bool remove)
{
    const auto clockNow = Clock::instance().steadyNow();
    const auto realNow = std::chrono::steady_clock::now();
    Poll result;
    std::lock_guard<std::mutex> lock(m_mutex);
    result.generation = m_generation;
    // A sent message always takes precedence and is removed whatever `remove` says.
    if (!m_sent.empty()) {
        result.kind = Poll::SentMessage;
        result.sent = std::move(m_sent.front());
        m_sent.pop_front();
        return result;
    }
    if (!m_posted.empty()) {
        result.kind = Poll::Posted;
        result.message = m_posted.front();
        if (remove)
            m_posted.pop_front();
        return result;
    }
    if (Timer* timer = earliestDueTimerLocked(clockNow)) {
        result.kind = Poll::Posted;
        result.message = Message{timer->target, WM_TIMER, timer->id, 0};
        if (remove) {
            // One tick however many periods were missed; the next falls on the schedule.
            const auto missed = (clockNow - timer->due) / timer->period;
            timer->due += timer->period * (missed + 1);
        }
        return result;
    }
    // Computed only when nothing was found to hand out.
    result.timerDeadline = timerDeadlineLocked(clockNow, realNow);
    return result;
}

bool ThreadContext::hasInput()
{
    const auto now = Clock::instance().steadyNow();
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_posted.empty() || !m_sent.empty() || earliestDueTimerLocked(now) != nullptr;
}

ThreadContext::RealTime ThreadContext::nextTimerDeadline()
{
    const auto clockNow = Clock::instance().steadyNow();
    const auto realNow = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    return timerDeadlineLocked(clockNow, realNow);
}

ThreadContext::RealTime ThreadContext::timerDeadlineLocked(Clock::SteadyTime clockNow, RealTime realNow) const
{
    if (m_timers.empty())
        return RealTime::max();
    // Takes the earliest of all timers, whether due yet or not.
    auto due = m_timers.front().due;
    for (const Timer& timer : m_timers)
        due = std::min(due, timer.due);
    // The installed clock may be simulated; map its remaining time onto real time.
    return realNow + std::max(due - clockNow, Clock::SteadyTime::duration::zero());
}

std::uint64_t ThreadContext::generation()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

bool ThreadContext::waitForChange(std::uint64_t seen, RealTime deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wakeups and changes made before the wait began.
    const auto changed = [&] { return m_generation != seen; };
    if (deadline == RealTime::max()) {
        m_wakeup.wait(lock, changed);
        return true;
    }
    // wait_until returns the predicate, so it is false only when the deadline passed with the
    // generation unchanged.
    return m_wakeup.wait_until(lock, deadline, changed);
}
