/*
 * Runs one piece of work at a time on Qt's global thread pool. The starting thread can poll for
 * the end of that work or wait for it with a time limit. start sets the shared running flag and
 * hands a Runnable its own share of State along with the work. The Runnable clears the flag and
 * signals when the work returns or throws.
 */
#include "PoolTask.h"

#include "PelmarkLog.h"

#include <QRunnable>
#include <QThreadPool>

#include <exception>

namespace {

// The task's parts cross to the pool thread under this lock, so the hand-over is visible to
// race checkers as well as ordered by the pool's own queue.
std::mutex g_handOver;

} // namespace

// Deleted by the pool after run().
class PoolTask::Runnable final : public QRunnable
{
public:
    Runnable(std::shared_ptr<State> state, std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(g_handOver);
        m_state = std::move(state);
        m_work = std::move(work);
    }

    void run() override
    {
        std::shared_ptr<State> state;
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(g_handOver);
            state = std::move(m_state);
            work = std::move(m_work);
        }
        try {
            // Exceptions are caught and only logged, so the flag below is cleared whatever the
            // work does; otherwise start would refuse every later task.
            work();
        } catch (const std::exception& e) {
            qCWarning(lcPelmarkLive) << "send task failed:" << e.what();
        } catch (...) {
            qCWarning(lcPelmarkLive) << "send task failed";
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->running = false;
        state->ended.notify_all();
    }

private:
    std::shared_ptr<State> m_state;
    std::function<void()> m_work;
};

PoolTask::PoolTask() : m_state(std::make_shared<State>()) {}

bool PoolTask::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running;
}

bool PoolTask::start(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->running)
            return false;
        // The flag is set before queuing, so a second start fails at once even if the pool has not
        // picked up the first task yet.
        m_state->running = true;
    }
    QThreadPool::globalInstance()->start(new Runnable(m_state, std::move(work)));
    return true;
}

bool PoolTask::wait(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // The predicate covers a task that ended before the wait began and any spurious wakeup.
    return m_state->ended.wait_for(lock, limit, [this] { return !m_state->running; });
}
