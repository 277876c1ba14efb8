#pragma once

#include "Event.h"
#include "WorkerThread.h"

#include <memory>

// A play worker's thread: an outer loop that ends on the quit event and an inner loop that
// repeats DoWork() until the work-stop event. The object is shared with its running
// thread, so a thread that overstays a stop keeps what it uses until it returns; the
// engine (on the user-interface thread) creates, resumes, signals and releases it.
// threadId() and the events may be used from any thread.
class CBaseThread : public std::enable_shared_from_this<CBaseThread>
{
public:
    CBaseThread();
    virtual ~CBaseThread();

    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    // Starts the thread suspended; false when the system gave no thread.
    bool CreateThread();
    bool SetBelowNormalPriority();
    void ResumeThread();
    ThreadId threadId() const { return m_thread.threadId(); }

    // Sets the stop events (the worker's own first, see SetStopEvents), then asks the
    // thread itself to stop, which ends any wait it is in.
    void RequestStop();
    // Set once the thread has ended (also when it never ran).
    Event exitedEvent() const { return m_thread.exitedEvent(); }
    bool hasExited() const { return m_thread.hasExited(); }
    // Waits up to `timeout` for the thread to end and joins it.
    bool Join(Timeout timeout) { return m_thread.join(timeout); }
    // Once the thread has ended, leaves its join to the reaper (see WorkerThread::releaseEnded).
    bool ReleaseEnded() { return m_thread.releaseEnded(); }

    const Event m_quit{Event::Reset::Manual};
    const Event m_exited{Event::Reset::Manual};
    const Event m_pumpStop{Event::Reset::Manual};
    const Event m_workStop{Event::Reset::Manual};

protected:
    // The thread body: the loops above. Runs on the worker thread.
    virtual void InitInstance();
    // Runs on the worker thread after the body; releases what the thread made.
    virtual void ExitInstance();
    // One unit of work; returns when the work-stop or quit event asks it to.
    virtual void DoWork() = 0;
    // The events a subclass sets before those of this class when a stop is asked.
    virtual void SetStopEvents() {}

private:
    WorkerThread m_thread;
};
