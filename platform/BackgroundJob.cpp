#include "BackgroundJob.h"

#include "PlatformLog.h"
#include "ThreadHandOff.h"

#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <mutex>

// What the owner and the running work share.
struct BackgroundJobState
{
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    QObject* receiver = nullptr; // cleared, under the mutex, before the owner's receiver goes
    std::atomic<bool> cancelled{false};

    // Posts while the receiver cannot be destroyed under the post.
    void post(std::function<void()> step)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (receiver && step)
            ThreadHandOff::queue(receiver, std::move(step));
    }
};

const std::atomic<bool>& BackgroundJob::Control::cancelled() const
{
    return m_state->cancelled;
}

void BackgroundJob::Control::post(std::function<void()> step) const
{
    m_state->post(std::move(step));
}

namespace {

// The job's parts cross to the pool thread under this lock, so the hand-over is visible to
// race checkers as well as ordered by the pool's own queue.
std::mutex g_handOver;

} // namespace

// Deleted by the pool after run().
class BackgroundJob::Runnable final : public QRunnable
{
public:
    Runnable(std::shared_ptr<BackgroundJobState> state, Work work)
    {
        std::lock_guard<std::mutex> lock(g_handOver);
        m_state = std::move(state);
        m_work = std::move(work);
    }

    void run() override
    {
        std::shared_ptr<BackgroundJobState> state;
        Work work;
        {
            std::lock_guard<std::mutex> lock(g_handOver);
            state = std::move(m_state);
            work = std::move(m_work);
        }
        std::function<void()> done;
        try {
            done = work(Control(state));
        } catch (const std::exception& e) {
            qCWarning(lcThreads) << "background job failed:" << e.what();
        } catch (...) {
            qCWarning(lcThreads) << "background job failed";
        }
        // What the work captured goes before the job counts as ended, so that a waiter never
        // meets it still held (or a destructor of it still logging) on this thread.
        work = Work();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->running = false;
            state->ended.notify_all();
        }
        // Not running any more by the time the owner's thread runs what the work handed back.
        state->post(std::move(done));
    }

private:
    std::shared_ptr<BackgroundJobState> m_state;
    Work m_work;
};

BackgroundJob::BackgroundJob()
    : m_state(std::make_shared<BackgroundJobState>()), m_receiver(std::make_unique<QObject>())
{
    m_state->receiver = m_receiver.get();
}

BackgroundJob::~BackgroundJob()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->receiver = nullptr;
    m_state->cancelled = true;
}

bool BackgroundJob::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running;
}

bool BackgroundJob::start(Work work)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->running)
            return false;
        m_state->running = true;
        m_state->cancelled = false;
    }
    QThreadPool::globalInstance()->start(new Runnable(m_state, std::move(work)));
    return true;
}

void BackgroundJob::cancel()
{
    m_state->cancelled = true;
}

bool BackgroundJob::wait(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->ended.wait_for(lock, limit, [this] { return !m_state->running; });
}

void BackgroundJob::waitForEnd() const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return !m_state->running; });
}
