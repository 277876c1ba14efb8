/*
 * Tests stored times of day against the current local time and picks which scheduled action is
 * due; a stored time that cannot be turned into a local time reads as -1 fields and never matches.
 */
#include "TimeOfDayActions.h"

#include <cstdlib>

namespace {

struct TimeOfDay
{
    int hour = -1;
    int minute = -1;
    int second = -1;
};

TimeOfDay localTimeOfDay(std::int64_t secondsSinceEpoch)
{
    // Negative values and values past what a 32-bit time holds do not convert.
    if (secondsSinceEpoch < 0 || secondsSinceEpoch > 0xFFFFFFFFLL)
        return {};
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
    if (!local.isValid())
        return {};
    return {local.time().hour(), local.time().minute(), local.time().second()};
}

} // namespace

bool TimeOfDayActions::matches(std::int64_t stored, const QDateTime& now)
{
    // Example: a stored 08:30:15 matches at 08:30:14, 08:30:15 and 08:30:16 but not at 08:30:17;
    // the one-second slack does not cross a minute, so 08:30:59 against 08:31:00 fails.
    const TimeOfDay time = localTimeOfDay(stored);
    if (time.hour < 0 || !now.isValid())
        return false;
    const QTime current = now.toLocalTime().time();
    return time.hour == current.hour() && time.minute == current.minute() &&
           std::abs(time.second - current.second()) <= 1;
}

TimeOfDayActions::Action TimeOfDayActions::due(const Options& options, const QDateTime& now)
{
    // Checked in this order, so when two enabled actions share a time the earlier one wins.
    if (options.shutdownComputer && matches(options.shutdownTime, now))
        return Action::ShutdownComputer;
    if (options.restartComputer && matches(options.restartComputerTime, now))
        return Action::RestartComputer;
    if (options.closeSoftware && matches(options.closeSoftwareTime, now))
        return Action::CloseSoftware;
    if (options.restartSoftware && matches(options.restartSoftwareTime, now))
        return Action::RestartSoftware;
    return Action::None;
}
