/*
 * Gives the date picker its range checks, Gregorian month and weekday facts, lunar dates from
 * CLunar, and the Chinese names it shows, built by indexing fixed character tables.
 */
#include "LunarCalendar.h"

#include "Lunar.h"

#include <QDate>

namespace {

const char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t kBranches[] = u"子醜寅卯辰巳午未申酉戌亥";
const char16_t kAnimals[] = u"鼠牛虎兔龍蛇馬羊猴雞狗豬";
const char16_t kTens[] = u"初十廿三";
const char16_t kDigits[] = u"一二三四五六七八九十";
const char16_t kWeekHeads[] = u"日一二三四五六";
const char16_t* const kSolarTerms[24] = {u"小寒", u"大寒", u"立春", u"雨水", u"驚蟄", u"春分",
                                         u"清明", u"穀雨", u"立夏", u"小滿", u"芒種", u"夏至",
                                         u"小暑", u"大暑", u"立鞦", u"處暑", u"白露", u"鞦分",
                                         u"寒露", u"霜降", u"立鼕", u"小雪", u"大雪", u"鼕至"};

// Each table holds one UTF-16 unit per character; the index must lie inside the table.
QString character(const char16_t* table, int index)
{
    return QString(QChar(table[index]));
}

// Brings a negative remainder into 0..m-1: -3 mod 10 gives 7, so years before the cycle's base
// still index the tables.
int positiveMod(int n, int m)
{
    const int r = n % m;
    return r < 0 ? r + m : r;
}

// Months 1..10 are one character after an ideographic space; 11 and 12 are three characters.
QString monthText(int month, const QString& first)
{
    if (month < 1 || month > 12)
        return QString();
    // 11 and 12 are kDigits[9] followed by kDigits[0] or kDigits[1].
    if (month == 11 || month == 12)
        return character(kDigits, 9) + character(kDigits, month - 11) + QString::fromUtf16(u"月");
    const QString number = month == 1 ? first : character(kDigits, month - 1);
    return QString(QChar(0x3000)) + number + QString::fromUtf16(u"月");
}

} // namespace

namespace LunarCalendar {

bool isValidDate(int year, int month, int day)
{
    // The year is checked against the picker's range; QDate then checks the month and the day.
    return year >= kFirstYear && year <= kLastYear && QDate::isValid(year, month, day);
}

int daysInMonth(int year, int month)
{
    return month >= 1 && month <= 12 ? QDate(year, month, 1).daysInMonth() : 0;
}

int weekDay(int year, int month, int day)
{
    // QDate counts Monday 1 to Sunday 7; % 7 turns Sunday into 0.
    return QDate(year, month, day).dayOfWeek() % 7;
}

int GetLunarDate(int year, int month, int day, int& lunarYear, int& lunarMonth, int& lunarDay)
{
    lunarYear = lunarMonth = lunarDay = 0;
    if (!isValidDate(year, month, day))
        return 0;
    CLunar lunar;
    lunar.Calculate(QDate(year, month, day));
    // A date CLunar gives no lunar date for returns 0 with the lunar numbers left at 0.
    if (!lunar.HasLunarDate())
        return 0;
    lunarYear = lunar.m_nYear;
    lunarMonth = lunar.m_nMonth;
    lunarDay = lunar.m_nDay;
    // A month's first term falls before the 15th, its second on or after it.
    if (lunar.m_strSolarTerm.isEmpty())
        return 0;
    // The term number comes from the Gregorian month and day: a term on 20 March gives 6, one on 5
    // March gives 5.
    return day < 15 ? 2 * month - 1 : 2 * month;
}

QString yearName(int lunarYear)
{
    // Example: 1984 gives cycle 1980, which is 0 mod 10 and 0 mod 12, the first stem, branch and
    // animal.
    const int cycle = lunarYear - 4;
    return character(kStems, positiveMod(cycle, 10)) + character(kBranches, positiveMod(cycle, 12)) +
           QLatin1Char(' ') + character(kAnimals, positiveMod(cycle, 12)) + QString::fromUtf16(u"年");
}

QString monthName(int lunarMonth)
{
    return monthText(lunarMonth, QString::fromUtf16(u"正"));
}

QString monthListName(int month)
{
    return monthText(month, character(kDigits, 0));
}

QString dayName(int lunarDay)
{
    if (lunarDay < 1 || lunarDay > 30)
        return QString();
    if (lunarDay == 20)
        return QString::fromUtf16(u"二十");
    if (lunarDay == 30)
        return QString::fromUtf16(u"三十");
    // Days 1 to 29 other than 20 are a tens character and a digit: day 15 is kTens[1] and
    // kDigits[4], day 10 is kTens[0] and kDigits[9].
    return character(kTens, (lunarDay - 1) / 10) + character(kDigits, (lunarDay - 1) % 10);
}

QString solarTermName(int term)
{
    return term >= 1 && term <= 24 ? QString::fromUtf16(kSolarTerms[term - 1]) : QString();
}

QString weekDayHead(int column)
{
    return column >= 0 && column <= 6 ? character(kWeekHeads, column) : QString();
}

} // namespace LunarCalendar
