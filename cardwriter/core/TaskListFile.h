#pragma once

#include "TaskList.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The task list file (extension "SD"): a 32-bit count, then per task four archive strings
// (number, path, start text, end text) and two date-times (32-bit status, 0 = valid, then
// a 64-bit automation date: days since 1899-12-30). Read only. Any thread.
namespace TaskListFile {

struct ReadResult
{
    std::vector<ScheduleRow> rows; // the tasks, when the whole file was read
    QString error;                 // empty when the whole file was read
    bool ok() const { return error.isEmpty(); }
};

ReadResult decode(const QByteArray& bytes);
ReadResult read(const QString& path);

// An automation date as local date and time, rounded to the second; invalid outside
// the years 100 - 9999.
QDateTime fromAutomationDate(double days);

} // namespace TaskListFile
