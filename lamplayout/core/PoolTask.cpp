#include "PoolTask.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
        m_state->running = true;
    }
    std::shared_ptr<State> state = m_state;
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [state, work = std::move(work)] {
        // Marks the end however the work leaves, so a waiter is never stranded.
        struct EndMark
        {
            State& s;
            ~EndMark()
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.running = false;
                s.ended.notify_all();
            }
        } mark{*state};
        work();
    });
    return true;
}

bool PoolTask::wait(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->ended.wait_for(lock, limit, [this] { return !m_state->running; });
}
