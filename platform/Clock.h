#pragma once

#include <QDateTime>

#include <chrono>
#include <mutex>

// Wall time and steady time behind one interface, so schedules, timed actions and
// frame timers can be driven by a simulated clock in tests.
// All members may be called from any thread.
class Clock
{
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // Local wall-clock time, as the operator's schedules read it.
    virtual QDateTime now() const = 0;
    // Monotonic time for intervals and deadlines.
    virtual SteadyTime steadyNow() const = 0;
    // Whole seconds since the epoch of now(), for callers that need no calendar fields
    // (clocks ticking many times a second).
    virtual qint64 secondsSinceEpoch() const { return now().toSecsSinceEpoch(); }

    // The process-wide clock: the system clock unless a test installed another.
    static Clock& instance();
    // Installs `clock` as the process-wide clock (nullptr restores the system clock).
    // The caller keeps ownership and keeps it alive while installed.
    static void install(Clock* clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    SteadyTime steadyNow() const override;
    qint64 secondsSinceEpoch() const override;
};

// A clock that moves only when told. Wall and steady time advance together.
class SimulatedClock final : public Clock
{
public:
    explicit SimulatedClock(const QDateTime& start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    QDateTime now() const override;
    SteadyTime steadyNow() const override;

    void advance(std::chrono::milliseconds step);
    // Sets the wall time; steady time still only moves forward.
    void setNow(const QDateTime& wall);

private:
    mutable std::mutex m_mutex;
    QDateTime m_wall;
    SteadyTime m_steady;
};
