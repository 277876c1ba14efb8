#include "ScheduleTime.h"

#include <QDateTime>

namespace {

// A field of ASCII digits at a fixed position; nothing when any character is not a digit.
std::optional<int> digits(const QString& text, int position, int length)
{
    if (text.size() < position + length)
        return std::nullopt;
    int value = 0;
    for (int i = position; i < position + length; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

int offsetAt(const QTimeZone& zone, std::int64_t instant)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC));
}

} // namespace

namespace ScheduleTime {

std::optional<QDate> ParseDate(const QString& text)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day || *year < 1970)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> ParseTime(const QString& text)
{
    const auto hours = digits(text, 0, 2);
    const auto minutes = digits(text, 3, 2);
    const auto seconds = digits(text, 6, 2);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

std::int64_t WallToInstant(const QDate& date, int secondOfDay, const QTimeZone& zone)
{
    // The wall time read as if it were UTC; the zone's offsets around it tell the instant.
    const std::int64_t wall = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + secondOfDay;
    constexpr std::int64_t kDay = 86400;
    const int before = offsetAt(zone, wall - kDay);
    const int after = offsetAt(zone, wall + kDay);
    const std::int64_t withBefore = wall - before;
    const std::int64_t withAfter = wall - after;
    const bool beforeHolds = offsetAt(zone, withBefore) == before;
    const bool afterHolds = offsetAt(zone, withAfter) == after;
    if (beforeHolds && afterHolds)
        return std::min(withBefore, withAfter); // the earlier occurrence of a repeated time
    if (afterHolds)
        return withAfter;
    return withBefore; // also a skipped time: the offset before the change
}

} // namespace ScheduleTime
