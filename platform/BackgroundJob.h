#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QObject;
struct BackgroundJobState;

// One job at a time on a thread of the global pool, for work that the GUI thread hands
// off: the job can be asked to stop, and what it hands back runs on the owner's thread
// (the thread that made this object), never once the object is gone. Start, cancel, query
// and wait from the owner's thread. Whatever the work uses must be owned by the work
// (captured by value or shared) or outlive it (its owner waits for it): destroying this
// object asks a running job to stop but does not wait for it.
class BackgroundJob
{
public:
    // What the running work sees; any thread.
    class Control
    {
    public:
        // Set once the owner asked the job to stop.
        const std::atomic<bool>& cancelled() const;
        // Runs `step` on the owner's thread, later (a progress report); dropped once the
        // owner is gone.
        void post(std::function<void()> step) const;

        explicit Control(std::shared_ptr<BackgroundJobState> state) : m_state(std::move(state)) {}

    private:
        std::shared_ptr<BackgroundJobState> m_state;
    };
    // The work; what it returns (may be empty) runs on the owner's thread after it ended.
    using Work = std::function<std::function<void()>(const Control&)>;

    BackgroundJob();
    ~BackgroundJob();

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // True from start() until the work has returned.
    bool isRunning() const;
    // Starts `work` unless the previous job still runs; false when nothing was started.
    bool start(Work work);
    // Asks the running job to stop; what it does then is the work's own affair.
    void cancel();
    // Waits at most `limit` for the running job to end; true when none runs any more.
    bool wait(std::chrono::milliseconds limit) const;
    // Waits for the running job to end, for owners whose work reads what they own.
    void waitForEnd() const;

private:
    class Runnable;
    std::shared_ptr<BackgroundJobState> m_state;
    std::unique_ptr<QObject> m_receiver; // lives on the owner's thread; posted steps run through it
};
