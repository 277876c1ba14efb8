#pragma once

#include "Event.h"

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Joins worker threads that were set aside because they overstayed a stop, each as soon
// as it returns, and threads whose body has ended but whose owner does not wait for the
// system to reclaim them. Runs one thread of its own, started on first use. Any thread.
class Reaper
{
public:
    static Reaper& instance();

    // Takes `thread`; it is joined once `exited` is set.
    void adopt(std::thread thread, Event exited);
    // Adopted threads not joined yet.
    std::size_t pending() const;
    // Adopted threads whose body has not returned yet.
    std::size_t running() const;
    // Waits until every adopted thread has been joined; false on time-out.
    bool waitUntilEmpty(Timeout timeout);

private:
    struct Entry
    {
        std::thread thread;
        Event exited;
    };

    Reaper() = default;
    void run();

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    Event m_changed{Event::Reset::Auto};
    Event m_empty{Event::Reset::Manual, true};
    bool m_started = false;
};
