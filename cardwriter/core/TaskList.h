#pragma once

#include "TaskRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// One task as the task dialog edits it.
struct TaskDetails
{
    QString path;
    QDateTime start;
    QDateTime end;
    bool byWeekday = false;
    std::array<bool, 7> days{}; // Monday first
    bool holiday = false;
    bool fade = false;
};

// One row of the schedule list: its eight texts and the period they show.
struct ScheduleRow
{
    QStringList cells; // always ColumnCount texts
    QDateTime start;
    QDateTime end;
};

// The schedule dialog's task list: rows of texts as the list shows them, with their
// periods kept beside them. The write reads the texts back, so a row's texts are what
// it means. GUI thread only.
class TaskList
{
public:
    enum Column
    {
        Number,
        Path,
        StartText,
        EndText,
        Weekdays,
        Mode,
        ProgramType,
        Fade,
        ColumnCount
    };

    enum class Check
    {
        Ok,
        EndNotAfterStart,
        Overlap,
        PathMissing
    };

    static const QStringList& weekdayNames(); // "星期一" .. "星期日"
    static QString dateTimeText(const QDateTime& value);
    static QString checkMessage(Check check);

    int count() const { return static_cast<int>(m_rows.size()); }
    const ScheduleRow& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }

    // The task dialog's checks; `ownRow` (or -1) is left out of the overlap check.
    Check check(const TaskDetails& task, int ownRow = -1) const;

    // Inserts after the last task that starts earlier, or first; returns the row.
    int insertByStart(const TaskDetails& task);
    // Replaces a row's texts and period; it keeps its place. False for a bad row.
    bool modify(int row, const TaskDetails& task);
    bool remove(int row);
    bool moveUp(int row);
    bool moveDown(int row);
    void replaceAll(std::vector<ScheduleRow> rows);

    // What the task dialog opens with for a row.
    TaskDetails detailsOf(int row) const;

    // The card entries: one per task by date, one per ticked day of a task by weekday.
    std::vector<TaskRecord> buildTaskRecords() const;

private:
    void fill(ScheduleRow& row, const TaskDetails& task) const;
    void renumber();

    std::vector<ScheduleRow> m_rows;
};
