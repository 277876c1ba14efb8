#include "Clock.h"

#include <ctime>

#include <atomic>

namespace {
std::atomic<Clock*> g_installedClock{nullptr};
}

Clock& Clock::instance()
{
    static SystemClock systemClock;
    Clock* installed = g_installedClock.load(std::memory_order_acquire);
    return installed ? *installed : systemClock;
}

void Clock::install(Clock* clock)
{
    g_installedClock.store(clock, std::memory_order_release);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::secondsSinceEpoch() const
{
    // No time zone is looked up for it, unlike a local date and time.
    return qint64(std::time(nullptr));
}

Clock::SteadyTime SystemClock::steadyNow() const
{
    return std::chrono::steady_clock::now();
}

SimulatedClock::SimulatedClock(const QDateTime& start)
    : m_wall(start)
      // Any fixed origin serves: only differences of steady times mean anything.
      ,
      m_steady(std::chrono::hours(1))
{
}

QDateTime SimulatedClock::now() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wall;
}

Clock::SteadyTime SimulatedClock::steadyNow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steady;
}

void SimulatedClock::advance(std::chrono::milliseconds step)
{
    if (step.count() < 0)
        return; // steady time never runs backwards
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wall = m_wall.addMSecs(step.count());
    m_steady += step;
}

void SimulatedClock::setNow(const QDateTime& wall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wall = wall;
}
