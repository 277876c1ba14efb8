#pragma once

#include <QString>

// What the timed-play schedule asks of the program view and the main frame. GUI thread only.
class ScheduleHost
{
public:
    virtual ~ScheduleHost() = default;

    virtual bool isPlaying() const = 0;
    // Reads the program part of a program file in place of the edited program, whose changes
    // are kept in a file first; false, with the program left as it was, when the file cannot
    // be read or the changes cannot be kept.
    virtual bool loadProgramFile(const QString& path) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    // Starts play when nothing plays, then hands `file` to every play worker.
    virtual void insertPlay(const QString& file) = 0;
    // Every play worker goes back to its own items.
    virtual void endInsertPlay() = 0;
    // A scheduled stop: the pages are left out of the output window while the workers stop,
    // the mouse drag comes back and the frame returns to its full form.
    virtual void stopScheduled() = 0;
};
