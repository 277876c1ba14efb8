/*
 * Reads schedule times and dates by fixed character positions through field(), so a malformed or
 * missing part becomes 0 instead of failing the whole text.
 */
#include "TimeText.h"

#include <QDateTime>

namespace {

int field(const QString& text, int position, int length)
{
    bool ok = false;
    const int value = text.mid(position, length).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

namespace TimeText {

int TimeTextToSeconds(const QString& text)
{
    // Example: "01:02:03" gives 1 * 3600 + 2 * 60 + 3 = 3723.
    return field(text, 0, 2) * 3600 + field(text, 3, 2) * 60 + field(text, 6, 2);
}

std::optional<std::int64_t> DateTimeTextToTime(const QString& text)
{
    const int year = field(text, 0, 4);
    if (year < 1900)
        return std::nullopt;
    const QDate date(year, field(text, 5, 2), field(text, 8, 2));
    const QTime time(field(text, 11, 2), field(text, 14, 2), field(text, 17, 2));
    // A month or day read as 0 by field() fails this check, so a malformed date gives nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace TimeText
