/*
 * Reads a task list file into schedule rows: read loads the file, bounded by MaxFileBytes, and
 * hands its bytes to decode, which walks an ArchiveReader through a task count and then each
 * task's record. A record's four strings fill the first four cells, and its two date-times go
 * through readDateTime and fromAutomationDate. Any ArchiveError discards every row and reports its
 * reason with the byte offset, so a result holds either all tasks or none.
 */
#include "TaskListFile.h"

#include "ArchiveReader.h"
#include "RegularFile.h"

#include <cmath>

namespace TaskListFile {

namespace {

constexpr double FirstDay = -657434.0; // 100-01-01
constexpr double LastDay = 2958465.0;  // 9999-12-31
constexpr qint64 SecondsPerDay = 86400;

// Four strings of at least one byte and two date-times of 12 bytes.
constexpr qint64 MinTaskBytes = 4 + 2 * 12;

QDateTime readDateTime(ArchiveReader& reader, const char* what)
{
    const std::int32_t status = reader.readInt32();
    const double days = reader.readDouble();
    const QDateTime value = fromAutomationDate(days);
    if (status != 0 || !value.isValid())
        throw ArchiveError(ArchiveError::Kind::BadFormat, reader.position() - 12, QString::fromLatin1(what));
    return value;
}

} // namespace

QDateTime fromAutomationDate(double days)
{
    // LastDay + 1.0 still admits times of day on the last day; a value that rounds into year 10000
    // is caught below.
    if (!std::isfinite(days) || days < FirstDay || days > LastDay + 1.0)
        return {};
    // The whole part counts days from 1899-12-30; the fraction is the time of day,
    // also for dates before it (-1.25 is 1899-12-29 06:00).
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * SecondsPerDay);
    qint64 day = static_cast<qint64>(whole);
    // A fraction that rounds up to a whole day carries into the day: 2.999999999 gives whole 2 and
    // 86400 seconds, which becomes day 3 at 00:00.
    if (seconds >= SecondsPerDay) {
        seconds -= SecondsPerDay;
        day += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (date.year() > 9999)
        return {};
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

ReadResult decode(const QByteArray& bytes)
{
    ReadResult result;
    try {
        ArchiveReader reader(bytes);
        const std::int32_t count = reader.readInt32();
        // The count is checked against MinTaskBytes per task before the loop builds any row.
        reader.requireElements(count, MinTaskBytes);
        for (std::int32_t i = 0; i < count; ++i) {
            ScheduleRow row;
            for (int c = 0; c < 4; ++c)
                row.cells.append(reader.readString());
            // The file holds only four texts per task, so the remaining columns are padded with
            // empty texts to keep ColumnCount cells.
            while (row.cells.size() < TaskList::ColumnCount)
                row.cells.append(QString());
            row.start = readDateTime(reader, "start");
            row.end = readDateTime(reader, "end");
            result.rows.push_back(row);
        }
    } catch (const ArchiveError& e) {
        // Rows already decoded are dropped so that a partly read file yields no tasks.
        result.rows.clear();
        result.error = QStringLiteral("%1 (byte %2)").arg(QString::fromUtf8(e.what())).arg(e.offset());
    }
    return result;
}

ReadResult read(const QString& path)
{
    const RegularFile::Result file = RegularFile::read(path, MaxFileBytes);
    if (!file.ok()) {
        ReadResult result;
        result.error = file.error;
        return result;
    }
    return decode(file.bytes);
}

} // namespace TaskListFile
