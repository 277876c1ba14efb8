#pragma once

#include "EngineItem.h"
#include "ProgramData.h"

#include <memory>
#include <vector>

// The play engine: one worker (CEngineItem) per window of every page, all playing at once.
// The user-interface thread owns it and calls every member. Start takes the program as
// SetProgram last gave it; Stop ends every worker within a bound and never by force.
class CEngine
{
public:
    CEngine() = default;
    // Stops what still plays, then waits within the stop's base bound until the threads of
    // ended workers are reclaimed.
    virtual ~CEngine();

    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // Keeps a copy of `program` (its pages and windows; the items are shared) and the
    // output window.
    void SetProgram(const CProgramData& program, Handle owner);
    // Creates the workers page by page and window by window, each suspended until it is set
    // up, below normal priority, then resumed. Call Stop first when something plays.
    void Start();
    // Signals every worker, waits for all of them within the bound, and releases them: when
    // it returns, every worker's body has ended and let go of what it held (the reaper joins
    // the threads). A worker that overstays is set aside: it ends on its own and is
    // reclaimed then.
    // Safe when nothing plays.
    void Stop();

    // Reported to every worker created by later Starts (see CEngineItem::ItemObserver).
    void SetItemObserver(CEngineItem::ItemObserver observer) { m_observer = std::move(observer); }

    // In creation order; the view reads thread ids and sets insert play through them.
    const std::vector<std::shared_ptr<CEngineItem>>& Workers() const { return m_workers; }
    bool IsPlaying() const { return !m_workers.empty(); }
    // Workers the last Stop had to set aside.
    int LastStopSetAside() const { return m_lastSetAside; }

    // The stop bound for `workers` workers: 1100 ms and 2 ms more per worker.
    static Timeout StopBound(std::size_t workers);

private:
    CProgramData m_program;
    Handle m_owner = kNoHandle;
    std::vector<std::shared_ptr<CEngineItem>> m_workers;
    CEngineItem::ItemObserver m_observer;
    int m_lastSetAside = 0;
};
