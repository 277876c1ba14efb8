#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// Starting the main program again once it has ended: at once (a restart) or at the next
// time of day of the timed opening. Called on the main thread after the application, its
// windows and its single-instance lock are gone.
namespace ProgramRestart {

// The program a restart comes back with: the one the operator was working on when the program
// closed itself to start again (in daily mode, which leaves auto.pro alone, the one the closing
// run started with). The closing run passes it to the next on the command line.
struct Resume
{
    // auto.pro holds that program as it was at the close, edits and timed-play list included;
    // else (auto.pro could not be written) `programPath`, when set, is opened instead.
    bool fromAutoProgram = false;
    // The file it came from or was last saved to; empty for a program never saved.
    QString programPath;
    // It holds changes that file does not (they come back only from auto.pro).
    bool unsaved = false;

    bool isSet() const { return fromAutoProgram || !programPath.isEmpty(); }
};

// The options that pass `resume` on ("--resume", "--resume-program=<path>", "--resume-unsaved"),
// none when it is not set. They start with '-', so they are never taken for a program file.
QStringList resumeOptions(const Resume& resume);
// The resume options of `commandLine` (the arguments after the program's name).
Resume resumeFrom(const QStringList& commandLine);
// The arguments of the next run (the first is the program's name): `original` without any
// resume options of its own, then those of `resume`.
std::vector<std::string> restartArguments(const std::vector<std::string>& original, const Resume& resume);

// The first moment after `now` whose local time of day (hours, minutes, seconds) is that of
// `stored` (seconds since 1970); invalid when `stored` does not convert to a local time.
QDateTime nextTimeOfDay(std::int64_t stored, const QDateTime& now);

// Waits until the wall clock reaches `when` (a clock set forward or back is followed); a
// termination signal ends the process meanwhile by its default action.
void waitUntil(const QDateTime& when);

// Replaces this process by a new run of the same executable with `arguments` (the first
// one is the program's name, as it was started). Descriptors other than the standard ones
// do not pass on. Returns only when that failed, with the reason.
QString startAgain(const std::vector<std::string>& arguments);

} // namespace ProgramRestart
