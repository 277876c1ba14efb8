/*
 * Keeps one process-wide list of adopted threads, each paired with an event that is set when its
 * body ends. A detached thread, started by the first adopt(), waits on those events together with
 * m_changed. When any of them fires, it moves the finished threads out under the mutex, joins them
 * outside it, and sets m_empty once the list is empty. adopt() resets m_empty and sets m_changed,
 * so the wait is rebuilt to include the new entry.
 */
#include "Reaper.h"

#include "PlatformLog.h"

#include <algorithm>

Reaper& Reaper::instance()
{
    // Leaked on purpose: its thread may outlive static destruction at exit.
    static auto* reaper = new Reaper;
    return *reaper;
}

void Reaper::adopt(std::thread thread, Event exited)
{
    // A thread that cannot be joined is ignored, and its event is dropped.
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Reset under the same lock as the push, so waitUntilEmpty cannot see the list as empty
        // while an entry is in it.
        m_empty.reset();
        m_entries.push_back(Entry{std::move(thread), std::move(exited)});
        if (!m_started) {
            try {
                std::thread([this] { run(); }).detach();
                m_started = true;
            } catch (const std::system_error& error) {
                // m_started stays false, so the next adopt() tries to start the thread again.
                qCWarning(lcThreads, "reaper: cannot start its thread (%s); set-aside workers stay unjoined",
                          error.what());
            }
        }
    }
    m_changed.set();
}

std::size_t Reaper::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

std::size_t Reaper::running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                     [](const Entry& entry) { return !entry.exited.isSet(); }));
}

bool Reaper::waitUntilEmpty(Timeout timeout)
{
    return waitForEvent(m_empty, timeout).status == WaitStatus::Signalled;
}

void Reaper::run()
{
    for (;;) {
        // m_changed comes first, so an adopt() during the wait wakes it and the next pass includes
        // the new event.
        std::vector<Event> events{m_changed};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Entry& entry : m_entries)
                events.push_back(entry.exited);
        }
        waitForEvents(events, WaitMode::Any, kInfinite);

        // The threads are moved out under the lock and joined after it is released, so adopt() and
        // the counters are not blocked by a join.
        std::vector<std::thread> finished;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->exited.isSet()) {
                    finished.push_back(std::move(it->thread));
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The exited event is set as the thread's last act, so these joins are short.
        for (std::thread& thread : finished)
            thread.join();
        // Checked again under the lock, because adopt() may have added an entry while the joins
        // ran.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty())
            m_empty.set();
    }
}
