/*
 * Checks how the task list orders, numbers, validates and converts tasks, and how task list files
 * are decoded and refused. The fixture makes an empty program file in a temporary folder, so a
 * task pointing at it passes the file check while any other path does not. The list tests build
 * tasks by start and end day, then compare whole columns of cells, the records built for the card,
 * and the details read back. The file tests assemble task list bytes field by field with SdWriter
 * and feed them to TaskListFile::decode, or hand named files on disk to TaskListFile::read.
 */
#include "TaskList.h"
#include "TaskListFile.h"

#include "StandInFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every test date falls in one fixed month; `d` is the day of that month and `hour` the whole
// hour.
QDateTime day(int d, int hour = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, 0));
}

class TaskListTest : public ::testing::Test
{
protected:
    // The program file is created empty, because only its existence matters: tasks made by
    // byDate() then pass the path check.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_program = m_dir.filePath("show.rgb");
        QFile file(m_program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A task by date, neither holiday nor by weekday, running from midnight of one day to midnight
    // of the other.
    TaskDetails byDate(int startDay, int endDay) const
    {
        TaskDetails t;
        t.path = m_program;
        t.start = day(startDay);
        t.end = day(endDay);
        return t;
    }

    // Cell `c` of every row, top to bottom, for comparing a whole column at once.
    QStringList column(const TaskList& list, int c) const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.row(i).cells[c];
        return out;
    }

    QTemporaryDir m_dir;
    QString m_program;
};

} // namespace

TEST_F(TaskListTest, TaskDialogChecks)
{
    TaskList list;
    list.insertByStart(byDate(10, 20)); // the other task: S = 10th, E = 20th
    TaskDetails holiday = byDate(12, 14);
    holiday.holiday = true;
    TaskDetails weekly = byDate(12, 14);
    weekly.byWeekday = true;
    TaskDetails missing = byDate(1, 2);
    missing.path = m_dir.filePath("none.rgb");
    // Both ends are compared asymmetrically: a task starting exactly at the other's end counts as
    // overlapping, while one ending exactly at the other's start does not. Holiday tasks and tasks
    // by weekday are never compared with other periods, so they pass even when they lie inside
    // one.
    const struct
    {
        const char* what;
        TaskDetails task;
        TaskList::Check check;
    } cases[] = {
        {"end equals start", byDate(5, 5), TaskList::Check::EndNotAfterStart},
        {"end before start", byDate(6, 5), TaskList::Check::EndNotAfterStart},
        {"starts at the other's end", byDate(20, 25), TaskList::Check::Overlap},
        {"starts inside", byDate(15, 25), TaskList::Check::Overlap},
        {"ends inside", byDate(5, 15), TaskList::Check::Overlap},
        {"covers the other", byDate(5, 25), TaskList::Check::Overlap},
        {"ends at the other's start", byDate(5, 10), TaskList::Check::Ok},
        {"after the other", byDate(21, 25), TaskList::Check::Ok},
        {"holiday program inside", holiday, TaskList::Check::Ok},
        {"task by weekday inside", weekly, TaskList::Check::Ok},
        {"program file missing", missing, TaskList::Check::PathMissing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.check(c.task), c.check) << c.what;
    // The second argument is a row to leave out. The 12th to 14th lies inside row 0's period, so
    // this passes only because row 0 is skipped, as when a row is edited in place.
    EXPECT_EQ(list.check(byDate(12, 14), 0), TaskList::Check::Ok) << "a row's own period is left out";
    EXPECT_EQ(TaskList::checkMessage(TaskList::Check::Overlap), QStringLiteral("时间区域有交叉"));
}

TEST_F(TaskListTest, RowsKeepStartOrderAndNumbers)
{
    TaskList list;
    list.insertByStart(byDate(10, 11));
    list.insertByStart(byDate(20, 21));
    // The returned index is where the task landed: the 15th sorts between the 10th and the 20th,
    // so it goes at 1.
    EXPECT_EQ(list.insertByStart(byDate(15, 16)), 1);
    EXPECT_EQ(list.insertByStart(byDate(1, 2)), 0) << "earliest goes first";
    // Numbers follow the row position and are rewritten after each insert, not kept from the order
    // of insertion.
    EXPECT_EQ(column(list, TaskList::Number), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(list, TaskList::StartText),
              (QStringList{"2026.3.1 0:0:0", "2026.3.10 0:0:0", "2026.3.15 0:0:0", "2026.3.20 0:0:0"}));

    // Moving the first row up or the last row down is refused and leaves the list as it was.
    EXPECT_FALSE(list.moveUp(0));
    EXPECT_FALSE(list.moveDown(3));
    EXPECT_TRUE(list.moveDown(0));
    EXPECT_EQ(list.row(1).start, day(1)) << "start moves with its row";
    // After rows 0 and 1 swap, their numbers are written again by position, so they still read 1
    // to 4.
    EXPECT_EQ(column(list, TaskList::Number), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(list.remove(1));
    // Only three rows are left after the removal, so index 3 is past the end.
    EXPECT_FALSE(list.remove(3));
    EXPECT_EQ(column(list, TaskList::StartText),
              (QStringList{"2026.3.10 0:0:0", "2026.3.15 0:0:0", "2026.3.20 0:0:0"}));
    EXPECT_EQ(column(list, TaskList::Number), (QStringList{"1", "2", "3"}));
}

TEST_F(TaskListTest, CellsAndRecords)
{
    TaskList list;
    TaskDetails weekly = byDate(1, 2);
    weekly.byWeekday = true;
    // Index 0 is Monday, so these flags pick Monday and Friday.
    weekly.days = {true, false, false, false, true, false, false}; // Monday and Friday
    weekly.fade = true;
    TaskDetails noDays = byDate(3, 4);
    noDays.byWeekday = true;
    TaskDetails holiday = byDate(5, 6);
    holiday.holiday = true;
    list.insertByStart(weekly);
    list.insertByStart(noDays);
    list.insertByStart(holiday);

    // Cell order: number, path, start, end, weekday names, kind of schedule, kind of program,
    // fade.
    EXPECT_EQ(list.row(0).cells,
              (QStringList{"1", m_program, "2026.3.1 0:0:0", "2026.3.2 0:0:0", QStringLiteral("星期一星期五"),
                           QStringLiteral("按星期"), QStringLiteral("普通节目"), QStringLiteral("需要")}));
    // Row 2 is the holiday task, the latest by start; a task by date has an empty weekday cell.
    EXPECT_EQ(
        list.row(2).cells.mid(4),
        (QStringList{"", QStringLiteral("按日期"), QStringLiteral("节假日节目"), QStringLiteral("不需要")}));

    // One task by weekday gives a record for each chosen day (weekday 1, then 5), a task by
    // weekday with no day chosen gives none, and a task by date gives one record with weekday 0.
    // So three tasks give three records, numbered by record, not by row.
    const std::vector<TaskRecord> records = list.buildTaskRecords();
    ASSERT_EQ(records.size(), 3u) << "a task by weekday without days gives no entry";
    EXPECT_EQ(records[0].weekday, 1);
    EXPECT_EQ(records[1].weekday, 5);
    EXPECT_EQ(records[2].weekday, 0);
    EXPECT_EQ(records[1].fade, 1);
    EXPECT_EQ(records[2].holiday, 1);
    EXPECT_EQ(records[2].start, day(5));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[std::size_t(i)].index, i);

    // The details of a row come back with the same weekday flags, fade and holiday setting the
    // task was inserted with.
    const TaskDetails back = list.detailsOf(0);
    EXPECT_TRUE(back.byWeekday);
    EXPECT_EQ(back.days, weekly.days);
    EXPECT_TRUE(back.fade);
    EXPECT_FALSE(back.holiday);
}

namespace {

// Task list file bytes, by field.
struct SdWriter
{
    QByteArray out;
    void int32(std::int32_t v)
    {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    }
    void float64(double v)
    {
        char b[8];
        qToLittleEndian<double>(v, b);
        out.append(b, 8);
    }
    void text(const QString& s) // UTF-16 archive string: FF FE FF, length, units
    {
        out.append("\xFF\xFE\xFF", 3);
        out.append(char(s.size()));
        for (QChar c : s) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
    }
    // Each task is four strings (number, path and two more cells), then a start and an end, each
    // an int32 status followed by a double day count. A status of 0 gives a valid date-time.
    void task(const QString& number, const QString& path, double start, double end)
    {
        text(number);
        text(path);
        text("a");
        text("b");
        int32(0);
        float64(start); // start: status, automation date
        int32(0);
        float64(end); // end
    }
};

} // namespace

TEST(TaskListFile, ReadsTasks)
{
    SdWriter w;
    w.int32(2);                                                 // count
    w.task("1", QStringLiteral("节目.rgb"), 46082.5, 46083.75); // 2026-03-01 12:00 .. 03-02 18:00
    // A negative day count keeps its fraction counting forward: -1.25 is the day before day zero,
    // plus a quarter of a day, six hours.
    w.task("2", "b.rgb", -1.25, 0.0);                           // 1899-12-29 06:00 .. 1899-12-30
    const TaskListFile::ReadResult r = TaskListFile::decode(w.out);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    // The four strings fill the first four of the eight cells; the weekday, schedule, program and
    // fade cells stay empty.
    EXPECT_EQ(r.rows[0].cells, (QStringList{"1", QStringLiteral("节目.rgb"), "a", "b", "", "", "", ""}));
    EXPECT_EQ(r.rows[0].start, QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    EXPECT_EQ(r.rows[0].end, QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
    EXPECT_EQ(r.rows[1].start, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));

    TaskList list;
    for (int d = 1; d <= 5; ++d) {
        TaskDetails t;
        t.start = day(d);
        t.end = day(d, 1);
        list.insertByStart(t);
    }
    // The five rows inserted above are all dropped, not merged with the file's rows.
    list.replaceAll(r.rows);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.buildTaskRecords().size(), 2u) << "imported tasks count as by date";
}

TEST(TaskListFile, RefusesDamagedFiles)
{
    SdWriter good;
    good.int32(1);
    good.task("1", "a.rgb", 46082.5, 46083.5);
    SdWriter invalidDate;
    invalidDate.int32(1);
    invalidDate.task("1", "a.rgb", 46082.5, 46083.5);
    // The last 12 bytes are the end's 4-byte status and 8-byte day count, so this byte is the
    // first of the end status.
    invalidDate.out[int(invalidDate.out.size()) - 12] = 1; // end status: invalid
    SdWriter hugeCount;
    // A count claiming far more tasks than follow, with no task bytes at all.
    hugeCount.int32(0x7FFFFFFF);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.out.left(good.out.size() - 1)},
        {"count far past the end", hugeCount.out},
        {"invalid date-time", invalidDate.out},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const TaskListFile::ReadResult r = TaskListFile::decode(c.bytes);
        // A refused file yields no rows at all, not the tasks read before the damage.
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.rows.empty()) << c.what;
    }
    // A NaN and a day count too large both give an invalid date-time rather than a clamped one.
    EXPECT_FALSE(TaskListFile::fromAutomationDate(std::nan("")).isValid());
    EXPECT_FALSE(TaskListFile::fromAutomationDate(3.0e6).isValid());
}

TEST(TaskListFile, AFifoAnOversizedOrAMissingFileIsRefusedAtOnceByName)
{
    using namespace std::chrono_literals;
    // Each case makes one kind of file that must be refused by name, sized against the reader's
    // byte limit.
    for (const RefusedStandIn& c : refusedOrMissingStandIns(TaskListFile::MaxFileBytes)) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tasks.SD"));
        ASSERT_TRUE(c.make(path));
        TaskListFile::ReadResult r;
        // The result starts with one row so the check below shows that read() clears it on
        // refusal.
        r.rows.resize(1);
        // A read that waits, as on a fifo with no writer, fails here after ten seconds instead of
        // hanging the test run.
        ASSERT_TRUE(returnsWithin(10s, [&] { r = TaskListFile::read(path); })) << "blocked";
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.rows.empty());
        // The error must name both the file and the case's reason, so the user sees which file was
        // refused and why.
        EXPECT_TRUE(r.error.contains(path) && r.error.contains(QLatin1String(c.reason)))
            << r.error.toStdString();
    }
}
