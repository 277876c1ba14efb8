#pragma once

#include <QDateTime>

#include <cstdint>

// The frame's four actions at a stored time of day (shutdown, restart, close and restart of
// the program), tested once a second in a fixed order. Pure: the caller supplies the options
// and the current local time and carries out what is due. Any thread.
class TimeOfDayActions
{
public:
    enum class Action
    {
        None,
        ShutdownComputer,
        RestartComputer,
        CloseSoftware,
        RestartSoftware,
    };

    struct Options
    {
        bool shutdownComputer = false;
        std::int64_t shutdownTime = 0; // seconds since 1970; only its local time of day counts
        bool restartComputer = false;
        std::int64_t restartComputerTime = 0;
        bool closeSoftware = false;
        std::int64_t closeSoftwareTime = 0;
        bool restartSoftware = false;
        std::int64_t restartSoftwareTime = 0;
    };

    // The first enabled action whose time of day matches `now`: same hour, same minute and
    // seconds at most one apart.
    static Action due(const Options& options, const QDateTime& now);
    // True when `stored` falls on the time of day of `now` as above. A stored time that does
    // not convert to a local time never matches.
    static bool matches(std::int64_t stored, const QDateTime& now);
};
