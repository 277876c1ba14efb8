// Lunar dates of known days, taken from the published Chinese calendar.
#include "Lunar.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

struct KnownDay
{
    QDate date;
    int year, month, day, leap;
    const char16_t* dayName;
};

const KnownDay kKnownDays[] = {
    {QDate(1900, 1, 31), 1900, 1, 1, 0, u"初一"},  // first day of the table
    {QDate(1949, 10, 1), 1949, 8, 10, 0, u"初十"}, // eighth month, tenth day
    {QDate(2000, 2, 5), 2000, 1, 1, 0, u"初一"},   // spring festival 2000
    {QDate(2011, 9, 12), 2011, 8, 15, 0, u"十五"}, // mid-autumn 2011
    {QDate(2011, 10, 15), 2011, 9, 19, 0, u"十九"},
    {QDate(2012, 1, 23), 2012, 1, 1, 0, u"初一"},
    {QDate(2020, 5, 23), 2020, 4, 1, 1, u"初一"},  // first day of leap fourth month
    {QDate(2020, 6, 21), 2020, 5, 1, 0, u"初一"},  // fifth month after the leap month
    {QDate(2020, 10, 1), 2020, 8, 15, 0, u"十五"}, // mid-autumn 2020
    {QDate(2023, 3, 22), 2023, 2, 1, 1, u"初一"},  // leap second month
    {QDate(2024, 2, 9), 2023, 12, 30, 0, u"三十"}, // new year's eve, long twelfth month
    {QDate(2024, 2, 10), 2024, 1, 1, 0, u"初一"},
    {QDate(2025, 1, 28), 2024, 12, 29, 0, u"廿九"}, // new year's eve, short twelfth month
    {QDate(2025, 1, 29), 2025, 1, 1, 0, u"初一"},
};

TEST(Lunar, KnownDaysGiveTheirLunarDates)
{
    for (const KnownDay& known : kKnownDays) {
        CLunar lunar;
        lunar.Calculate(known.date);
        const std::string at = known.date.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(lunar.HasLunarDate()) << at;
        EXPECT_EQ(lunar.m_nYear, known.year) << at;
        EXPECT_EQ(lunar.m_nMonth, known.month) << at;
        EXPECT_EQ(lunar.m_nDay, known.day) << at;
        EXPECT_EQ(lunar.m_bLeap, known.leap) << at;
        EXPECT_EQ(lunar.m_strDayName, QString::fromUtf16(known.dayName)) << at;
    }
}

TEST(Lunar, NamesOfTheFirstDayAndOfItsYear)
{
    CLunar lunar;
    lunar.Calculate(QDate(1900, 1, 31));
    EXPECT_EQ(lunar.m_strYearGanZhi, QString::fromUtf16(u"庚子"));
    EXPECT_EQ(lunar.m_strAnimal, QString::fromUtf16(u"鼠"));
    lunar.Calculate(QDate(2024, 2, 10));
    EXPECT_EQ(lunar.m_strYearGanZhi, QString::fromUtf16(u"甲辰"));
    EXPECT_EQ(lunar.m_strAnimal, QString::fromUtf16(u"龙"));
    EXPECT_EQ(lunar.m_strMonthSize, QString::fromUtf16(u"小")); // first month of 2024: 29 days
    lunar.Calculate(QDate(2024, 2, 9));
    EXPECT_EQ(lunar.m_strMonthSize, QString::fromUtf16(u"大"));
}

TEST(Lunar, EraYearNames)
{
    const std::pair<int, const char16_t*> cases[] = {{1911, u"宣统3年"},
                                                     {1912, u"民国元年"},
                                                     {1950, u"共和国元年"},
                                                     {2011, u"共和国62年"},
                                                     {1800, u"公元1800年"}};
    for (const auto& [year, name] : cases) {
        CLunar lunar;
        lunar.Calculate(QDate(year, 6, 1));
        EXPECT_EQ(lunar.m_strEraYear, QString::fromUtf16(name)) << year;
    }
}

TEST(Lunar, DatesOutsideTheTableGiveNoLunarDate)
{
    for (const QDate& date :
         {QDate(1900, 1, 30), QDate(1800, 5, 5), QDate(2100, 12, 31), QDate(9999, 1, 1), QDate()}) {
        CLunar lunar;
        lunar.Calculate(date);
        EXPECT_FALSE(lunar.HasLunarDate()) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lunar.m_nDay, 0);
        EXPECT_TRUE(lunar.m_strDayName.isEmpty());
        EXPECT_TRUE(lunar.m_strAnimal.isEmpty());
    }
}

TEST(Lunar, DayAndMonthNamesAndTheirLimits)
{
    EXPECT_EQ(CLunar::LunarDayName(10), QString::fromUtf16(u"初十"));
    EXPECT_EQ(CLunar::LunarDayName(20), QString::fromUtf16(u"二十"));
    EXPECT_EQ(CLunar::LunarDayName(21), QString::fromUtf16(u"廿一"));
    EXPECT_EQ(CLunar::LunarDayName(30), QString::fromUtf16(u"三十"));
    EXPECT_EQ(CLunar::LunarMonthName(11), QString::fromUtf16(u"十一"));
    for (int outside : {0, -1, 31, 1000})
        EXPECT_TRUE(CLunar::LunarDayName(outside).isEmpty()) << outside;
    for (int outside : {0, 13, -5})
        EXPECT_TRUE(CLunar::LunarMonthName(outside).isEmpty()) << outside;
}

TEST(Lunar, SolarTermOnItsDay)
{
    CLunar lunar;
    lunar.Calculate(QDate(2011, 12, 22)); // winter solstice 2011
    EXPECT_EQ(lunar.m_strSolarTerm, QString::fromUtf16(u"冬至"));
    lunar.Calculate(QDate(2011, 12, 23));
    EXPECT_TRUE(lunar.m_strSolarTerm.isEmpty());
}

} // namespace

namespace {

struct FestivalCase
{
    QDate date;
    const char16_t* solar;
    const char16_t* lunar;
    int holiday;
};

TEST(Lunar, FestivalsOfTheDate)
{
    const FestivalCase cases[] = {
        {QDate(2008, 1, 1), u"新年元旦", u"", 1},
        {QDate(2024, 2, 9), u"", u"除夕", 1},  // last day of a 30-day twelfth month
        {QDate(2025, 1, 28), u"", u"除夕", 1}, // last day of a 29-day twelfth month
        {QDate(2011, 9, 12), u"", u"中秋节", 0},
        {QDate(2012, 5, 13), u"国际母亲节", u"", 0}, // second Sunday of May, a month starting on Tuesday
        {QDate(2012, 5, 6), u"", u"", 0},            // first Sunday: no festival
        {QDate(2013, 11, 28), u"感恩节", u"", 0},    // fourth Thursday of November
        {QDate(2011, 10, 1), u"国庆节 世界音乐日 国际老人节 世界素食日", u"", 1},
        {QDate(2011, 5, 13), u" 黑色星期五", u"", 0},
        {QDate(2011, 10, 11), u"", u"", 0},
        // Dates of several entries show them in the table's order; the holiday stays.
        {QDate(2021, 3, 12), u"植树节 孙中山逝世纪念日", u"", 0},
        {QDate(2021, 3, 15), u"消费者权益日", u"", 0},
        {QDate(2021, 3, 21), u"世界森林日 消除种族歧视国际日 世界儿歌日", u"", 0},
        {QDate(2021, 7, 1), u"建党节 香港回归纪念日 世界建筑日", u"", 0},
        {QDate(2021, 8, 1), u"建军节", u"", 0},
        {QDate(2021, 10, 8), u"全国高血压日 世界视觉日", u"", 0},
    };
    for (const FestivalCase& c : cases) {
        CLunar lunar;
        lunar.Calculate(c.date);
        const std::string at = c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lunar.m_strSolarFestival, QString::fromUtf16(c.solar)) << at;
        EXPECT_EQ(lunar.m_strLunarFestival, QString::fromUtf16(c.lunar)) << at;
        EXPECT_EQ(lunar.m_bHoliday, c.holiday) << at;
    }
}

TEST(Lunar, EveryGregorianFestivalDateOfTheTable)
{
    // The table's keys in order; the two holidays carry the mark.
    const char* const keys[] = {
        "0101*", "0202", "0207", "0210", "0214", "0301", "0303", "0308", "0312", "0314",  "0315", "0317",
        "0321",  "0321", "0322", "0323", "0324", "0325", "0330", "0401", "0407", "0422",  "0423", "0424",
        "0501",  "0504", "0505", "0508", "0512", "0515", "0517", "0518", "0520", "0523",  "0531", "0601",
        "0605",  "0606", "0617", "0623", "0625", "0626", "0701", "0702", "0707", "0711",  "0730", "0801",
        "0808",  "0815", "0908", "0910", "0914", "0916", "0918", "0920", "0927", "1001*", "1001", "1002",
        "1004",  "1008", "1008", "1009", "1010", "1013", "1014", "1015", "1016", "1017",  "1022", "1024",
        "1031",  "1107", "1108", "1109", "1110", "1111", "1112", "1114", "1117", "1121",  "1129", "1201",
        "1203",  "1205", "1208", "1209", "1210", "1212", "1213", "1221", "1224", "1225",  "1229"};
    ASSERT_EQ(std::size(keys), 95u);
    for (const char* key : keys) {
        const QString text = QString::fromLatin1(key);
        // No key falls on a Friday the 13th in 2021.
        const QDate date(2021, text.left(2).toInt(), text.mid(2, 2).toInt());
        CLunar lunar;
        lunar.Calculate(date);
        EXPECT_FALSE(lunar.m_strSolarFestival.isEmpty()) << key;
        // Only New Year's Day and National Day are holidays, whichever entry of the date.
        EXPECT_EQ(lunar.m_bHoliday,
                  text.startsWith(QLatin1String("0101")) || text.startsWith(QLatin1String("1001")))
            << key;
    }
}

} // namespace
