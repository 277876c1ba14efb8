/*
 * Builds the countdown text and the date and time texts from an item's effect block and a time
 * value, with no state of its own. localTime breaks a value down in the local zone, and
 * shiftedTime moves `now` by the item's offset before the date styles break it down. Both texts
 * choose their pieces through two flag arrays, anDateShow and anCountdownShow; the first four
 * entries of anCountdownShow select day, hour, minute and second in either text.
 */
#include "ClockText.h"

#include <QDateTime>

#include <cstdlib>

namespace ClockText {

namespace {

// Seconds per day: anDateShow[10] counts days with it, and the countdown splits its difference by
// it.
constexpr std::int64_t kDay = 86400;

QString str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// For example, -5 at width 3 gives "-05" and 7 at width 2 gives "07".
QString number(std::int64_t value, int width)
{
    // printf's "%02d": zero-padded to the width, a minus sign counting towards it.
    return value < 0
               ? QStringLiteral("-") + QString::number(-value).rightJustified(width - 1, QLatin1Char('0'))
               : QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

LocalTime localTime(std::int64_t t)
{
    LocalTime time;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime);
    // On failure the struct keeps its defaults, which are the failure values described in the
    // header.
    if (!local.isValid())
        return time;
    const QDate date = local.date();
    const QTime clock = local.time();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.hour = clock.hour();
    time.minute = clock.minute();
    time.second = clock.second();
    // Sunday 7 becomes 7 % 7 + 1 = 1 and Saturday 6 becomes 7, which matches 1 = Sunday.
    time.weekday = date.dayOfWeek() % 7 + 1; // Qt counts Monday 1 .. Sunday 7
    return time;
}

std::int64_t shiftedTime(const WINDOWEFFECTBLOCK& effect, std::int64_t now)
{
    // For example, anDateShow[10] = 1 with a stTarget time of 02:00:00 gives 86400 + 7200 = 93600
    // seconds. A nonzero anDateShow[0] adds the offset and zero subtracts it.
    const std::int64_t offset = std::int64_t(effect.anDateShow[10]) * kDay + effect.stTarget.wHour * 3600LL +
                                effect.stTarget.wMinute * 60LL + effect.stTarget.wSecond;
    return effect.anDateShow[0] != 0 ? now + offset : now - offset;
}

QString weekdayName(int weekday)
{
    static const char16_t* const kNames[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                              u"星期四", u"星期五", u"星期六"};
    // Any value outside 1..7, including the failure value 0, gives an empty string.
    return weekday >= 1 && weekday <= 7 ? str(kNames[weekday - 1]) : QString();
}

QString countdown(const WINDOWEFFECTBLOCK& effect, std::int64_t now)
{
    const SYSTEMTIME& target = effect.stTarget;
    std::int64_t targetTime = 0;
    // A year below 1900 leaves the target at time value 0.
    if (target.wYear >= 1900) {
        const QDate date(target.wYear, target.wMonth, target.wDay);
        const QTime time(target.wHour, target.wMinute, target.wSecond);
        const QDateTime local(date, time, Qt::LocalTime);
        // QDateTime would take an invalid time as midnight.
        if (!date.isValid() || !time.isValid() || !local.isValid())
            return QString(); // no such date or time: nothing to count to
        targetTime = local.toSecsSinceEpoch();
    }
    // d is positive before the target and negative after it. Integer division truncates toward
    // zero, so every part keeps the sign of d unless show[5] drops it.
    const std::int64_t d = targetTime - now;
    const int* show = effect.anCountdownShow;
    const bool absolute = show[5] != 0;
    const auto part = [absolute](std::int64_t value, const char16_t* unit) {
        return QString::number(absolute ? std::llabs(value) : value) + str(unit);
    };
    QString text;
    if (show[0])
        text += part(d / kDay, u"天");
    if (show[1])
        text += part(show[0] ? d / 3600 - (d / kDay) * 24 : d / 3600, u"小时");
    if (show[2])
        text += part(d / 60 - (d / 3600) * 60, u"分钟");
    if (show[3])
        text += part(d - (d / 60) * 60, u"秒");
    return text;
}

QString dateTime(int effectId, const WINDOWEFFECTBLOCK& effect, std::int64_t now)
{
    if (effectId < EffectId::DateYearFirst || effectId > EffectId::DateChinese)
        return QString();
    const LocalTime t = localTime(shiftedTime(effect, now));
    const int* date = effect.anDateShow;
    const int* show = effect.anCountdownShow;
    // A nonzero date[2] shows 2024 as "24".
    const bool twoDigitYear = date[2] != 0;

    // The separators follow the style: dashes for year-first, slashes for day-first (with none
    // after the year, which comes last), and the Chinese characters for the third style.
    const char16_t* yearSign = effectId == EffectId::DateYearFirst  ? u"-"
                               : effectId == EffectId::DateDayFirst ? u""
                                                                    : u"年";
    const char16_t* monthSign = effectId == EffectId::DateYearFirst  ? u"-"
                                : effectId == EffectId::DateDayFirst ? u"/"
                                                                     : u"月";
    const char16_t* daySign = effectId == EffectId::DateYearFirst  ? u""
                              : effectId == EffectId::DateDayFirst ? u"/"
                                                                   : u"日";

    const QString year =
        date[3] ? number(twoDigitYear ? t.year % 100 : t.year, twoDigitYear ? 2 : 4) + str(yearSign)
                : QString();
    const QString month = date[4] ? number(t.month, 2) + str(monthSign) : QString();
    const QString day = show[0] ? number(t.day, 2) + str(daySign) : QString();
    // A zero date[1] selects 12-hour display: 13..23 become 1..11, while 0 and 12 stay as they
    // are.
    const int hourValue = date[1] == 0 && t.hour > 12 ? t.hour - 12 : t.hour;
    const QString hour = show[1] ? number(hourValue, 2) + QStringLiteral(":") : QString();
    const QString minute = show[2] ? number(t.minute, 2) + QStringLiteral(":") : QString();
    const QString second = show[3] ? number(t.second, 2) : QString();
    const QString weekday = date[5] ? weekdayName(t.weekday) : QString();
    // AM and PM come from the unchanged 24-hour value.
    const QString halfDay =
        date[6] ? QString(t.hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM")) : QString();
    const QString space = QStringLiteral(" ");

    switch (effectId) {
    case EffectId::DateYearFirst:
        // Empty pieces still leave their spaces, so with the weekday hidden two spaces stand
        // together.
        return year + month + day + space + weekday + space + hour + minute + second + space + halfDay;
    case EffectId::DateDayFirst:
        return day + month + year + space + weekday + space + hour + minute + second + space + halfDay;
    default:
        // The Chinese style puts AM or PM directly after the seconds, with no space.
        return year + month + day + space + weekday + space + hour + minute + second + halfDay;
    }
}

QString clockDateLine(const LocalTime& time)
{
    // For example, 5 March gives "3月5日".
    return QString::number(time.month) + str(u"月") + QString::number(time.day) + str(u"日");
}

} // namespace ClockText
