#pragma once

#include "Event.h"
#include "Message.h"

#include <functional>
#include <memory>
#include <thread>

enum class ThreadPriority
{
    Normal,
    BelowNormal
};

// A worker thread with its own id and message queue. It is created suspended, so that
// its id can be handed out and its priority set before it runs. It is never ended by
// force: stop() asks it to stop (every wait of this layer on it returns Stopped at once)
// and waits within a bound; a worker that overstays is set aside to the reaper, which
// joins it when it returns. The body owns (shares) whatever it uses, so nothing is freed
// under a worker that was set aside.
// The owning thread calls every member; threadId(), requestStop() and hasExited() may be
// called from any thread.
class WorkerThread
{
public:
    using Body = std::function<void()>;

    WorkerThread();
    // Joins a worker that has ended; sets aside one that has not (never blocks on it).
    ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread suspended. False (and nothing started) when a worker was already
    // created here or the system refuses a thread.
    bool create(Body body);
    ThreadId threadId() const;
    // Best effort, by the thread's niceness; false when the system refused it.
    bool setPriority(ThreadPriority priority);
    void resume();
    // `event` is set when the thread ends, right after its own exited event (at once
    // when it has ended already).
    void alsoSignalOnExit(Event event);

    void requestStop();
    bool hasExited() const;
    // Set once the body has returned and the thread's queue is closed.
    Event exitedEvent() const;
    // Waits up to `timeout` for the body to return; true when the thread is joined.
    bool join(Timeout timeout);
    // Asks the worker to stop, resumes it if suspended, waits up to `bound`; a worker that
    // has not returned by then is set aside. True when it ended within the bound.
    bool stop(Timeout bound);
    // Hands a running worker to the reaper; this object then only answers queries.
    void setAside();
    // Once the body has returned, leaves the join to the reaper: joining reclaims the
    // thread's stack, which costs its caller far more than the wait for the body did.
    // False (and nothing changed) while the body still runs.
    bool releaseEnded();

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
