#include "Engine.h"

#include "EngineLog.h"
#include "Event.h"
#include "Reaper.h"

#include <QtGlobal>

#include <new>

namespace {
constexpr Timeout kStopBase{1100};
constexpr Timeout kStopPerWorker{2};
} // namespace

CEngine::~CEngine()
{
    Stop();
    // The engine goes with the program: the threads whose join Stop left to the reaper run
    // their last steps (thread-local clean-up) before the application object is gone.
    Reaper::instance().waitUntilEmpty(kStopBase);
}

Timeout CEngine::StopBound(std::size_t workers)
{
    return kStopBase + kStopPerWorker * static_cast<Timeout::rep>(workers);
}

void CEngine::SetProgram(const CProgramData& program, Handle owner)
{
    if (&program != &m_program)
        m_program = program;
    m_owner = owner;
}

void CEngine::Start()
{
    const int pages = m_program.GetPageCount();
    for (int page = 0; page < pages; ++page) {
        const int windows = m_program.GetWindowCount(page);
        for (int window = 0; window < windows; ++window) {
            std::shared_ptr<CEngineItem> worker;
            try {
                worker = std::make_shared<CEngineItem>(&m_program, m_owner, page, window);
            } catch (const std::bad_alloc&) {
                qCWarning(lcEngine, "play engine: no memory for the workers of page %d from window %d", page,
                          window);
                break; // the rest of this page gets no worker
            }
            worker->SetItemObserver(m_observer);
            if (!worker->CreateThread()) {
                qCWarning(lcEngine, "play engine: no thread for page %d window %d; start-up ends here", page,
                          window);
                return;
            }
            worker->m_pumpStop.reset();
            worker->m_workStop.reset();
            m_workers.push_back(worker);
            worker->SetBelowNormalPriority();
            worker->ResumeThread();
        }
    }
}

void CEngine::Stop()
{
    m_lastSetAside = 0;
    if (m_workers.empty())
        return;
    std::vector<Event> exited;
    exited.reserve(m_workers.size());
    for (const std::shared_ptr<CEngineItem>& worker : m_workers) {
        worker->RequestStop();
        exited.push_back(worker->exitedEvent());
    }
    // One wait for all of them: it ends as soon as the last one has gone.
    waitForEvents(exited, WaitMode::All, StopBound(m_workers.size()));
    for (const std::shared_ptr<CEngineItem>& worker : m_workers) {
        // A worker that has ended released all it held on its own thread; joining 200 of
        // them here would only wait for the system to unmap their stacks, one by one.
        if (worker->hasExited())
            worker->ReleaseEnded();
        else
            ++m_lastSetAside;
    }
    if (m_lastSetAside > 0)
        qCWarning(lcEngine, "play engine: %d worker(s) did not stop in time and were set aside",
                  m_lastSetAside);
    // One that overstays keeps itself alive and is reclaimed when it returns.
    m_workers.clear();
}
