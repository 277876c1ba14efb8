// The countdown and date texts at pinned times (the test process runs in UTC).
#include "ClockText.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Checks ClockText's text functions, dateTime and countdown, at fixed instants in seconds since
// the epoch, which at builds from local calendar fields. dateItem maps a Switches set onto the
// scattered anDateShow and anCountdownShow entries, so each case states only which parts are on,
// and the constants are the sets in use. The expected strings pin separators, the spaces left by
// parts that are off, the 12-hour rules, the offset held in anDateShow and stTarget, and a
// countdown's sign, rollover and handling of invalid targets.
std::int64_t at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch();
}

struct Switches
{
    // Each field is 1 to show a part and 0 to hide it; hours24 and twoDigitYear change a format
    // rather than hide a part.
    int year, month, day, hour, minute, second, weekday, halfDay, hours24, twoDigitYear;
};

WINDOWEFFECTBLOCK dateItem(const Switches& on)
{
    WINDOWEFFECTBLOCK effect{};
    effect.anDateShow[3] = on.year;
    effect.anDateShow[4] = on.month;
    // Day, hour, minute and second come from countdown switches 0 to 3, which the date text
    // shares.
    effect.anCountdownShow[0] = on.day;
    effect.anCountdownShow[1] = on.hour;
    effect.anCountdownShow[2] = on.minute;
    effect.anCountdownShow[3] = on.second;
    effect.anDateShow[5] = on.weekday;
    effect.anDateShow[6] = on.halfDay;
    effect.anDateShow[1] = on.hours24;
    effect.anDateShow[2] = on.twoDigitYear;
    return effect;
}

// Everything except the two-digit year, which gives the weekday and AM/PM forms.
constexpr Switches kAll{1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
constexpr Switches kDateAndTime{1, 1, 1, 1, 1, 1, 0, 0, 1, 0};
constexpr Switches kTime12{0, 0, 0, 1, 1, 1, 0, 1, 0, 0};
constexpr Switches kShortYear{1, 0, 0, 0, 0, 0, 0, 0, 1, 1};
constexpr Switches kNoDay{1, 1, 0, 0, 0, 0, 0, 0, 1, 0};

struct DateCase
{
    int id;
    Switches on;
    std::int64_t now;
    const char16_t* expected;
};

TEST(ClockText, DateAndTimeTextsPerStyle)
{
    const std::int64_t saturday = at(2011, 10, 15, 8, 5, 9); // 15 October 2011 was a Saturday
    const DateCase cases[] = {
        {4101, kAll, saturday, u"2011-10-15 星期六 08:05:09 AM"},
        {4102, kAll, saturday, u"15/10/2011 星期六 08:05:09 AM"},
        {4103, kAll, saturday, u"2011年10月15日 星期六 08:05:09AM"},
        {4101, kDateAndTime, at(2011, 10, 15, 9, 30, 5), u"2011-10-15  09:30:05 "},
        // 12-hour display: midnight stays 00, noon 12, afternoon hours drop by 12
        {4101, kTime12, at(2011, 10, 15, 0, 30, 0), u"  00:30:00 AM"},
        {4101, kTime12, at(2011, 10, 15, 12, 5, 0), u"  12:05:00 PM"},
        {4101, kTime12, at(2011, 10, 15, 13, 5, 0), u"  01:05:00 PM"},
        {4103, kTime12, at(2011, 10, 15, 13, 5, 0), u"  01:05:00PM"},
        // two-digit year keeps its style's separator
        {4101, kShortYear, at(2009, 3, 1, 0, 0, 0), u"09-   "},
        {4102, kShortYear, at(2009, 3, 1, 0, 0, 0), u"09   "},
        {4103, kShortYear, at(2009, 3, 1, 0, 0, 0), u"09年  "},
        // a shown part keeps its separator when the next is off
        {4101, kNoDay, saturday, u"2011-10-   "},
        {4104, kAll, saturday, u""},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ClockText::dateTime(c.id, dateItem(c.on), c.now), QString::fromUtf16(c.expected))
            << c.id << " " << QString::fromUtf16(c.expected).toStdString();
}

TEST(ClockText, OffsetMovesTheShownTimeAheadOrBehind)
{
    const std::int64_t now = at(2011, 10, 15, 8, 5, 9);
    WINDOWEFFECTBLOCK effect = dateItem(kDateAndTime);
    effect.anDateShow[10] = 1; // one day
    effect.stTarget.wHour = 1; // and one hour
    effect.anDateShow[0] = 0;  // behind
    // One day and one hour behind 2011-10-15 08:05:09 is 2011-10-14 07:05:09; ahead, it is
    // 2011-10-16 09:05:09.
    EXPECT_EQ(ClockText::dateTime(4101, effect, now), QStringLiteral("2011-10-14  07:05:09 "));
    effect.anDateShow[0] = 1; // ahead
    EXPECT_EQ(ClockText::dateTime(4101, effect, now), QStringLiteral("2011-10-16  09:05:09 "));
}

struct CountdownCase
{
    const char* name;
    // noMinus sets countdown switch 5; switch 4 is always left at 0.
    int days, hours, minutes, seconds, noMinus;
    std::int64_t targetMinusNow;
    const char16_t* expected;
};

TEST(ClockText, CountdownAtChosenDistances)
{
    const std::int64_t now = at(2011, 10, 15, 8, 5, 9);
    const CountdownCase cases[] = {
        {"before", 1, 1, 1, 1, 0, 86400 + 2 * 3600 + 3 * 60 + 4, u"1天2小时3分钟4秒"},
        {"at", 1, 1, 1, 1, 0, 0, u"0天0小时0分钟0秒"},
        {"after", 1, 1, 1, 1, 0, -10, u"0天0小时0分钟-10秒"},
        {"after, no minus", 1, 1, 1, 1, 1, -10, u"0天0小时0分钟10秒"},
        {"long after, no minus", 1, 1, 1, 1, 1, -(3 * 86400 + 3600 + 60 + 1), u"3天1小时1分钟1秒"},
        {"days off: all hours", 0, 1, 1, 1, 0, 2 * 86400 + 3 * 3600, u"51小时0分钟0秒"},
        {"hours off: minutes within the hour", 0, 0, 1, 0, 0, 2 * 86400 + 3 * 3600 + 7 * 60, u"7分钟"},
        {"nothing shown", 0, 0, 0, 0, 0, 100, u""},
    };
    // With days off, the whole remainder goes into hours, 2 * 24 + 3 = 51; with hours off as well,
    // the minutes shown are those within the hour, 7, not the total.
    for (const CountdownCase& c : cases) {
        WINDOWEFFECTBLOCK effect{};
        const int show[6] = {c.days, c.hours, c.minutes, c.seconds, 0, c.noMinus};
        std::copy(std::begin(show), std::end(show), std::begin(effect.anCountdownShow));
        // The target is taken from the local clock, so converting stTarget's calendar fields back
        // lands exactly targetMinusNow seconds from now.
        const QDateTime target = QDateTime::fromSecsSinceEpoch(now + c.targetMinusNow, Qt::LocalTime);
        effect.stTarget = SYSTEMTIME{std::uint16_t(target.date().year()),
                                     std::uint16_t(target.date().month()),
                                     0,
                                     std::uint16_t(target.date().day()),
                                     std::uint16_t(target.time().hour()),
                                     std::uint16_t(target.time().minute()),
                                     std::uint16_t(target.time().second()),
                                     0};
        EXPECT_EQ(ClockText::countdown(effect, now), QString::fromUtf16(c.expected)) << c.name;
    }
}

TEST(ClockText, CountdownTargetBefore1900CountsFrom1970AndBadTargetsShowNothing)
{
    const std::int64_t now = 15000 * 86400LL + 5; // day 15000 after 1970-01-01, 5 seconds in
    WINDOWEFFECTBLOCK effect{};
    effect.anCountdownShow[0] = 1;
    effect.anCountdownShow[3] = 1;
    // A target before 1900 counts from 1970-01-01 00:00, so the distance is minus 15000 days and 5
    // seconds.
    effect.stTarget = SYSTEMTIME{1800, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(ClockText::countdown(effect, now), QString::fromUtf16(u"-15000天-5秒"));
    for (const SYSTEMTIME& bad :
         {SYSTEMTIME{2011, 13, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2011, 2, 0, 30, 0, 0, 0, 0},
          SYSTEMTIME{2011, 1, 0, 1, 24, 0, 0, 0}, SYSTEMTIME{2011, 1, 0, 1, 0, 60, 0, 0}}) {
        // Month 13, 30 February, hour 24 and minute 60 each give an empty text.
        effect.stTarget = bad;
        EXPECT_TRUE(ClockText::countdown(effect, now).isEmpty()) << bad.wMonth << "/" << bad.wDay;
    }
}

} // namespace
