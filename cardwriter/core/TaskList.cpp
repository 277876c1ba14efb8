/*
 * Holds the schedule as rows of display cells, plus each row's start and end times. Tasks arrive
 * as TaskDetails, are checked against the other rows and stored as text cells by fill. detailsOf
 * and buildTaskRecords read them back by comparing those cells with the same fixed texts, so the
 * texts written and compared must stay identical. Every change of row order rewrites the Number
 * cells.
 */
#include "TaskList.h"

#include <QFileInfo>

#include <utility>

namespace {

const QString ByDate = QStringLiteral("按日期");
const QString ByWeekday = QStringLiteral("按星期");
const QString Normal = QStringLiteral("普通节目");
const QString Holiday = QStringLiteral("节假日节目");
const QString NoFade = QStringLiteral("不需要");
const QString WithFade = QStringLiteral("需要");

} // namespace

const QStringList& TaskList::weekdayNames()
{
    static const QStringList names{QStringLiteral("星期一"), QStringLiteral("星期二"),
                                   QStringLiteral("星期三"), QStringLiteral("星期四"),
                                   QStringLiteral("星期五"), QStringLiteral("星期六"),
                                   QStringLiteral("星期日")};
    return names;
}

// Fields are not zero-padded: the time 9:05:00 is written as 9:5:0.
QString TaskList::dateTimeText(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString TaskList::checkMessage(Check check)
{
    switch (check) {
    case Check::Ok:
        return {};
    case Check::EndNotAfterStart:
        return QStringLiteral("开始时间 大于等于结束时间");
    case Check::Overlap:
        return QStringLiteral("时间区域有交叉");
    case Check::PathMissing:
        return QStringLiteral("档案路径不存在");
    }
    return {};
}

// Checks run in order and the first failure is returned. ownRow is the row being edited and is
// skipped, so a new task passes an index no row has. Other rows are compared whatever their own
// mode.
TaskList::Check TaskList::check(const TaskDetails& task, int ownRow) const
{
    if (task.end <= task.start)
        return Check::EndNotAfterStart;
    // Only normal programs by date may not overlap another period.
    if (!task.holiday && !task.byWeekday) {
        for (int i = 0; i < count(); ++i) {
            if (i == ownRow)
                continue;
            const QDateTime& s = m_rows[std::size_t(i)].start;
            const QDateTime& e = m_rows[std::size_t(i)].end;
            // Against a row from 10:00 to 12:00, a task starting exactly at 12:00 overlaps, but
            // one ending exactly at 10:00 does not.
            const bool overlaps = (task.start >= s && task.start <= e) || (task.end > s && task.end < e) ||
                                  (task.start < s && task.end > e);
            if (overlaps)
                return Check::Overlap;
        }
    }
    if (!QFileInfo::exists(task.path))
        return Check::PathMissing;
    return Check::Ok;
}

void TaskList::fill(ScheduleRow& row, const TaskDetails& task) const
{
    row.cells[Path] = task.path;
    row.cells[StartText] = dateTimeText(task.start);
    row.cells[EndText] = dateTimeText(task.end);
    if (task.byWeekday) {
        QString days;
        // The chosen weekday names are joined with no separator, in weekdayNames order, and
        // detailsOf and buildTaskRecords find them by substring.
        for (int d = 0; d < 7; ++d) {
            if (task.days[std::size_t(d)])
                days += weekdayNames().at(d);
        }
        row.cells[Weekdays] = days;
    }
    row.cells[Mode] = task.byWeekday ? ByWeekday : ByDate;
    row.cells[ProgramType] = task.holiday ? Holiday : Normal;
    row.cells[Fade] = task.fade ? WithFade : NoFade;
    row.start = task.start;
    row.end = task.end;
}

int TaskList::insertByStart(const TaskDetails& task)
{
    int position = 0;
    // Inserts after the last row that starts before the task, so the task goes before rows with an
    // equal start. Example: starts 8, 10, 10, 12 and a new 10 give position 1; an empty list gives
    // 0.
    for (int i = count() - 1; i >= 0; --i) {
        if (m_rows[std::size_t(i)].start < task.start) {
            position = i + 1;
            break;
        }
    }
    ScheduleRow row;
    // The cells must number ColumnCount before fill indexes them.
    row.cells = QStringList();
    for (int c = 0; c < ColumnCount; ++c)
        row.cells.append(QString());
    fill(row, task);
    m_rows.insert(m_rows.begin() + position, row);
    renumber();
    return position;
}

bool TaskList::modify(int row, const TaskDetails& task)
{
    if (row < 0 || row >= count())
        return false;
    // The row keeps its place and number even when its start changes.
    fill(m_rows[std::size_t(row)], task);
    return true;
}

bool TaskList::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    m_rows.erase(m_rows.begin() + row);
    renumber();
    return true;
}

bool TaskList::moveUp(int row)
{
    // Row 0 cannot move up, and moveDown on the last row fails the same check through row + 1.
    if (row <= 0 || row >= count())
        return false;
    std::swap(m_rows[std::size_t(row)], m_rows[std::size_t(row - 1)]);
    renumber();
    return true;
}

bool TaskList::moveDown(int row)
{
    return moveUp(row + 1);
}

void TaskList::replaceAll(std::vector<ScheduleRow> rows)
{
    // Short rows are padded so cells can be indexed by column. The rows are neither sorted nor
    // renumbered.
    for (ScheduleRow& row : rows) {
        while (row.cells.size() < ColumnCount)
            row.cells.append(QString());
    }
    m_rows = std::move(rows);
}

void TaskList::renumber()
{
    for (int i = 0; i < count(); ++i)
        m_rows[std::size_t(i)].cells[Number] = QString::number(i + 1);
}

TaskDetails TaskList::detailsOf(int row) const
{
    TaskDetails task;
    const ScheduleRow& r = this->row(row);
    task.path = r.cells[Path];
    task.start = r.start;
    task.end = r.end;
    task.byWeekday = r.cells[Mode] == ByWeekday;
    for (int d = 0; d < 7; ++d)
        task.days[std::size_t(d)] = r.cells[Weekdays].contains(weekdayNames().at(d));
    task.holiday = r.cells[ProgramType] == Holiday;
    task.fade = r.cells[Fade] == WithFade;
    return task;
}

std::vector<TaskRecord> TaskList::buildTaskRecords() const
{
    std::vector<TaskRecord> records;
    auto add = [&records](const ScheduleRow& row, int weekday) {
        TaskRecord record;
        // index counts records, not rows.
        record.index = static_cast<int>(records.size());
        record.weekday = static_cast<std::uint8_t>(weekday);
        record.path = row.cells[Path];
        record.start = row.start;
        record.end = row.end;
        record.holiday = row.cells[ProgramType] == Holiday ? 1 : 0;
        record.fade = row.cells[Fade] == WithFade ? 1 : 0;
        records.push_back(record);
    };
    for (const ScheduleRow& row : m_rows) {
        // Date rows give one record with weekday 0. Weekday rows give one record per chosen day,
        // numbered 1..7 in weekdayNames order, and none when no day is chosen.
        if (row.cells[Mode] != ByWeekday) {
            add(row, 0);
            continue;
        }
        for (int d = 0; d < 7; ++d) {
            if (row.cells[Weekdays].contains(weekdayNames().at(d)))
                add(row, d + 1);
        }
    }
    return records;
}
