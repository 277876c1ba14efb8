#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// At most one task at a time on the global thread pool, with a bounded wait for it.
// Start, query and wait from one thread (the GUI thread). Whatever the task uses must be owned
// by the task itself (captured by value or shared), so a task that outlasts a wait is safe.
class PoolTask
{
public:
    PoolTask();

    bool isRunning() const;
    // Starts `work` unless the previous task still runs; false when nothing was started.
    bool start(std::function<void()> work);
    // Waits at most `limit` for the running task to end; true when none runs any more.
    bool wait(std::chrono::milliseconds limit) const;

private:
    class Runnable;
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable ended;
        bool running = false;
    };
    std::shared_ptr<State> m_state;
};
