#pragma once

#include "TaskList.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The task list file (extension "SD"): a 32-bit count, then per task four archive strings
// (number, path, start text, end text) and two date-times (32-bit status, 0 = valid, then
// a 64-bit automation date: days since 1899-12-30). Read only, and only a regular file of
// at most MaxFileBytes (a FIFO in its place is refused, never waited for). Any thread.
namespace TaskListFile {

// Far beyond any task list: a card takes 127 tasks, and 127 tasks whose four texts each
// had the length of the longest path (4096 characters, UTF-16) would take 4 MiB.
constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

struct ReadResult
{
    std::vector<ScheduleRow> rows; // the tasks, when the whole file was read
    QString error;                 // empty when the whole file was read
    bool ok() const { return error.isEmpty(); }
};

ReadResult decode(const QByteArray& bytes);
// The error names the file when it cannot be read.
ReadResult read(const QString& path);

// An automation date as local date and time, rounded to the second; invalid outside
// the years 100 - 9999.
QDateTime fromAutomationDate(double days);

} // namespace TaskListFile
