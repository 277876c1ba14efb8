#include "BaseThread.h"

#include "ThreadMessages.h"

CBaseThread::CBaseThread() = default;

CBaseThread::~CBaseThread() = default;

bool CBaseThread::CreateThread()
{
    // The body shares this object: a thread set aside after a stop keeps it alive, and
    // lets go of it as its last act.
    std::shared_ptr<CBaseThread> self = shared_from_this();
    return m_thread.create([self] {
        self->InitInstance();
        self->ExitInstance();
    });
}

bool CBaseThread::SetBelowNormalPriority()
{
    return m_thread.setPriority(ThreadPriority::BelowNormal);
}

void CBaseThread::ResumeThread()
{
    m_thread.resume();
}

void CBaseThread::RequestStop()
{
    SetStopEvents();
    m_pumpStop.set();
    m_workStop.set();
    m_quit.set();
    m_thread.requestStop();
}

void CBaseThread::InitInstance()
{
    while (!m_quit.isSet() && !stopRequested()) {
        if (!m_workStop.isSet()) {
            DoWork();
            continue;
        }
        // Work is over but the thread is not asked to quit: wait for that, without polling.
        waitForEvent(m_quit, kInfinite);
    }
}

void CBaseThread::ExitInstance()
{
    m_exited.set();
}
