/*
 * Runs a body on a std::thread that first waits in its ThreadContext until it is resumed or asked
 * to stop, so the creator can learn its id and set its priority before the body runs. The state
 * both sides need lives in a Shared block that the thread holds too, so it outlives a WorkerThread
 * whose thread was handed to the Reaper. When the thread ends, it drops the body, closes its
 * context, sets the exited event, and then sets each event that was added with alsoSignalOnExit.
 * The thread is joined here only once exited is set; otherwise it goes to the Reaper.
 */
#include "WorkerThread.h"

#include "Reaper.h"
#include "ThreadContext.h"

#include "PlatformLog.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {
// Niceness added for below-normal priority.
constexpr int kBelowNormalNiceness = 5;
// The cap for niceness: with a base of 16, BelowNormal would give 21 and is held at 19.
constexpr int kLowestNiceness = 19;
} // namespace

// exited uses manual reset, so once it is set it stays set for every later isSet and wait.
struct WorkerThread::Shared
{
    std::shared_ptr<ThreadContext> context;
    Body body;
    Event exited{Event::Reset::Manual};
    std::atomic<bool> resumed{false};

    std::mutex mutex; // guards tid and exitSignals
    std::condition_variable tidKnown;
    pid_t tid = 0;
    std::vector<Event> exitSignals;
    // Set under the mutex when run copies exitSignals out; from then on alsoSignalOnExit sets its
    // event at once and no longer queues it.
    bool exitSignalled = false;
};

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread()
{
    if (!m_thread.joinable())
        return;
    if (m_shared->exited.isSet()) {
        m_thread.join();
        return;
    }
    setAside();
}

// A second call is refused because m_shared is set. When the thread is refused, the new context is
// closed and m_shared stays empty, so create may be tried again.
bool WorkerThread::create(Body body)
{
    if (m_shared)
        return false;
    auto shared = std::make_shared<Shared>();
    shared->context = ThreadContext::createForNewThread();
    shared->body = std::move(body);
    try {
        m_thread = std::thread(&WorkerThread::run, shared);
    } catch (const std::system_error& error) {
        qCWarning(lcThreads, "worker thread: the system refused a thread (%s)", error.what());
        shared->context->close();
        return false;
    }
    // The thread publishes its kernel id first thing, so priorities can be set while
    // it is still suspended.
    std::unique_lock<std::mutex> lock(shared->mutex);
    // m_shared is set only after run has published the tid, so setPriority never reads a tid of 0.
    shared->tidKnown.wait(lock, [&] { return shared->tid != 0; });
    m_shared = std::move(shared);
    return true;
}

void WorkerThread::run(std::shared_ptr<Shared> shared)
{
    ThreadContext::adoptOnCurrentThread(shared->context);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->tid = static_cast<pid_t>(::syscall(SYS_gettid));
    }
    shared->tidKnown.notify_all();

    ThreadContext& context = *shared->context;
    for (;;) {
        // The generation is read before the checks, so a resume or a stop that arrives between the
        // check and the wait changes it, and waitForChange returns instead of sleeping.
        const auto seen = context.generation();
        if (shared->resumed.load(std::memory_order_acquire) || context.stopRequested())
            break;
        context.waitForChange(seen, ThreadContext::RealTime::max());
    }
    // Stopped before it was ever resumed: the body has nothing to wind down.
    if (shared->resumed.load(std::memory_order_acquire)) {
        try {
            shared->body();
        } catch (const std::exception& error) {
            qCCritical(lcThreads, "worker thread %u: uncaught exception: %s", context.id(), error.what());
        } catch (...) {
            qCCritical(lcThreads, "worker thread %u: uncaught exception", context.id());
        }
    }
    // What the body holds is released on its own thread, before anyone sees it ended.
    shared->body = nullptr;
    context.close();
    // exited is set before the extra events. Those are copied out under the lock and set after it
    // is released.
    shared->exited.set();
    std::vector<Event> exitSignals;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->exitSignalled = true;
        exitSignals = shared->exitSignals;
    }
    for (Event& signal : exitSignals)
        signal.set();
}

ThreadId WorkerThread::threadId() const
{
    return m_shared ? m_shared->context->id() : kNoThread;
}

// getpriority may truly return -1, so errno is cleared and checked. With the niceness it reports
// for the caller: 0 plus BelowNormal gives 5, 17 gives 19, and Normal gives the thread that same
// niceness.
bool WorkerThread::setPriority(ThreadPriority priority)
{
    if (!m_shared || m_shared->exited.isSet())
        return false;
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, 0);
    if (base == -1 && errno != 0)
        return false;
    const int niceness = priority == ThreadPriority::BelowNormal
                             ? std::min(base + kBelowNormalNiceness, kLowestNiceness)
                             : base;
    // On Linux a thread's own kernel id names it for setpriority.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_shared->tid), niceness) == 0;
}

void WorkerThread::resume()
{
    if (!m_shared)
        return;
    // The release store pairs with the acquire loads in run; wake then ends the thread's wait so
    // that it sees the flag.
    m_shared->resumed.store(true, std::memory_order_release);
    m_shared->context->wake();
}

void WorkerThread::alsoSignalOnExit(Event event)
{
    if (!m_shared)
        return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // The flag is checked under the same lock run takes, so an event is either queued before
        // run copies the list or set here below.
        if (!m_shared->exitSignalled) {
            m_shared->exitSignals.push_back(std::move(event));
            return;
        }
    }
    event.set(); // it has ended already
}

void WorkerThread::requestStop()
{
    if (m_shared)
        m_shared->context->requestStop();
}

bool WorkerThread::hasExited() const
{
    return m_shared && m_shared->exited.isSet();
}

Event WorkerThread::exitedEvent() const
{
    return m_shared ? m_shared->exited : Event(Event::Reset::Manual, true);
}

// Once the thread has been joined or handed away, this only reports whether it ended. The wait on
// exited means the std::thread join follows a body that has already returned.
bool WorkerThread::join(Timeout timeout)
{
    if (!m_thread.joinable())
        return m_shared && m_shared->exited.isSet();
    if (waitForEvent(m_shared->exited, timeout).status != WaitStatus::Signalled)
        return false;
    m_thread.join();
    return true;
}

bool WorkerThread::stop(Timeout bound)
{
    requestStop();
    if (join(bound))
        return true;
    setAside();
    return false;
}

bool WorkerThread::releaseEnded()
{
    if (!m_thread.joinable() || !m_shared->exited.isSet())
        return false;
    Reaper::instance().adopt(std::move(m_thread), m_shared->exited);
    return true;
}

// A stop is asked first, so a worker that is suspended or waiting on its context can wind down.
void WorkerThread::setAside()
{
    if (!m_thread.joinable())
        return;
    m_shared->context->requestStop();
    Reaper::instance().adopt(std::move(m_thread), m_shared->exited);
}
