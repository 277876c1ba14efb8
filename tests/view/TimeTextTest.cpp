/*
 * Tests the text-to-time helpers: clock text read by fixed positions into seconds, and date-time
 * text turned into local epoch seconds or refused.
 */
#include "TimeText.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(TimeText, TimeOfDayIsReadByPosition)
{
    struct Case
    {
        const char* text;
        // A field unreadable at its fixed place counts as zero, so "12:xx:05" gives 43205.
        int seconds;
    } cases[] = {
        {"00:00:00", 0}, {"01:02:03", 3723},          {"23:59:59", 86399},
        {"7:30:00", 0}, // no field at its place
        {"", 0},         {"12:xx:05", 12 * 3600 + 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeText::TimeTextToSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

TEST(TimeText, DateAndTimeBecomeLocalTime)
{
    const auto time = TimeText::DateTimeTextToTime(QStringLiteral("2026-12-12 19:30:05"));
    ASSERT_TRUE(time);
    // Checked against Qt's own local-time conversion, so the expected value follows the machine's
    // time zone.
    EXPECT_EQ(*time, QDateTime(QDate(2026, 12, 12), QTime(19, 30, 5), Qt::LocalTime).toSecsSinceEpoch());
    // Before 1900, or not a date: refused instead of a wrong time.
    for (const char* bad : {"1899-12-31 23:59:59", "2026-02-30 00:00:00", "2026-01-01 25:00:00", "garbage"})
        EXPECT_FALSE(TimeText::DateTimeTextToTime(QString::fromLatin1(bad))) << bad;
}

} // namespace
