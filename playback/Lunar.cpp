/*
 * Converts a Gregorian date into a lunar year, month, day and leap flag from a packed per-year
 * table for 1900 to 2099, and fills CLunar's text fields: era year, solar term, stem-branch names,
 * animal, month size and festivals. Calculate first clears the fields it fills and sets the parts
 * that need only the Gregorian date. It then counts days from 1900-01-31 through whole lunar years
 * and months, and looks up lunar festivals last, because that lookup reads the lunar fields. The
 * table helpers return 0 for years outside the table.
 */
#include "Lunar.h"

#include <QDateTime>

#include <array>
#include <cstdint>

namespace {

// Row i of kMonthRows and kTable belongs to year kFirstYear + i.
constexpr int kFirstYear = 1900;
constexpr int kYears = 200; // 1900 .. 2099

// Month lengths and leap months, one row per Gregorian year from 1900: bit 16 - m set when
// lunar month m has 30 days, bits 0-3 the leap month. Bit 16 (kept only here) marks a
// 30-day leap month; the stored table moves that mark into the next year's low four bits
// (15), which is where the calculation reads it.
constexpr std::uint32_t kMonthRows[kYears] = {
    0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2, // 1900
    0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977, // 1910
    0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970, // 1920
    0x06566, 0x0d4a0, 0x0ea50, 0x16a95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950, // 1930
    0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557, // 1940
    0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5b0, 0x14573, 0x052b0, 0x0a9a8, 0x0e950, 0x06aa0, // 1950
    0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0, // 1960
    0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b6a0, 0x195a6, // 1970
    0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570, // 1980
    0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0, // 1990
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
    0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0, // 2040
    0x14b63, 0x09370, 0x049f8, 0x04970, 0x064b0, 0x168a6, 0x0ea50, 0x06b20, 0x1a6c4, 0x0aae0, // 2050
    0x0a2e0, 0x0d2e3, 0x0c960, 0x0d557, 0x0d4a0, 0x0da50, 0x05d55, 0x056a0, 0x0a6d0, 0x055d4, // 2060
    0x052d0, 0x0a9b8, 0x0a950, 0x0b4a0, 0x0b6a6, 0x0ad50, 0x055a0, 0x0aba4, 0x0a5b0, 0x052b0, // 2070
    0x0b273, 0x06930, 0x07337, 0x06aa0, 0x0ad50, 0x14b55, 0x04b60, 0x0a570, 0x054e4, 0x0d160, // 2080
    0x0e968, 0x0d520, 0x0daa0, 0x16aa6, 0x056d0, 0x04ae0, 0x0a9d4, 0x0a2d0, 0x0d150, 0x0d520, // 2090
};

// Builds the table the helpers read: each row's low 16 bits, with bits 0-3 forced to 15 when the
// previous row has bit 16 set. Because 15 lies outside 1..12, LeapMonth then reports no leap month
// for that year, while LeapMonthDays for the year before reads the 15 as 30 days.
constexpr std::array<std::uint16_t, kYears> buildTable()
{
    std::array<std::uint16_t, kYears> table{};
    for (int i = 0; i < kYears; ++i) {
        std::uint32_t row = kMonthRows[i] & 0xFFFF;
        if (i > 0 && (kMonthRows[i - 1] & 0x10000) != 0)
            row |= 0xF;
        table[std::size_t(i)] = std::uint16_t(row);
    }
    return table;
}

constexpr std::array<std::uint16_t, kYears> kTable = buildTable();

// Entry of `year`, or nothing outside the table.
bool yearEntry(int year, std::uint16_t& value)
{
    if (year < kFirstYear || year >= kFirstYear + kYears)
        return false;
    value = kTable[std::size_t(year - kFirstYear)];
    return true;
}

const char16_t* const kStems[10] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t* const kBranches[12] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                       u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t* const kAnimals[12] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                      u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t* const kSolarTerms[24] = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分",
                                         u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
                                         u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分",
                                         u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};
// Offset of each term from the year's first term, indexed like kSolarTerms; solarTermDay
// multiplies it by 600000000 to turn minutes into 100-ns ticks.
constexpr std::int64_t kSolarTermMinutes[24] = {
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921, 173149, 195551, 218072, 240693,
    263343, 285989, 308563, 331033, 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};
const char16_t* const kMonthNames[12] = {u"一", u"二", u"三", u"四", u"五",   u"六",
                                         u"七", u"八", u"九", u"十", u"十一", u"十二"};
const char16_t* const kDayNames[30] = {u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八",
                                       u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五", u"十六",
                                       u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三", u"廿四",
                                       u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

// Festival entries: four digits, a mark ('*' a holiday, ' ' none) and the name.
// Lunar festivals by lunar month and day (day 00: the last day of the month).
const char16_t* const kLunarFestivals[] = {
    u"0101*春节",   u"0115 元宵节",         u"0202 龙抬头节", u"0323 妈祖生辰 (天上圣母诞辰)",
    u"0505 端午节", u"0707 七七中国情人节", u"0815 中秋节",   u"0909 重阳节",
    u"1208 腊八节", u"1224 小年",           u"1200*除夕"};
// By month, week of the month (1..5) and weekday (0 Sunday .. 6).
const char16_t* const kWeekFestivals[] = {u"0110 黑人日",
                                          u"0150 世界麻风日",
                                          u"0520 国际母亲节",
                                          u"0530 全国助残日",
                                          u"0630 父亲节",
                                          u"0911 劳动节",
                                          u"0932 国际和平日",
                                          u"0940 国际聋人节 世界儿童日",
                                          u"0950 世界海事日",
                                          u"1011 国际住房日",
                                          u"1013 国际减轻自然灾害日(减灾日)",
                                          u"1144 感恩节"};
// By Gregorian month and day.
const char16_t* const kDateFestivals[] = {
    u"0101*新年元旦",
    u"0202 世界湿地日",
    u"0207 国际声援南非日",
    u"0210 国际气象节",
    u"0214 情人节",
    u"0301 国际海豹日",
    u"0303 全国爱耳日",
    u"0308 国际妇女节",
    u"0312 植树节 孙中山逝世纪念日",
    u"0314 国际警察日",
    u"0315 消费者权益日",
    u"0317 中国国医节 国际航海日",
    u"0321 世界森林日 消除种族歧视国际日",
    u"0321 世界儿歌日",
    u"0322 世界水日",
    u"0323 世界气象日",
    u"0324 世界防治结核病日",
    u"0325 全国中小学生安全教育日",
    u"0330 巴勒斯坦国土日",
    u"0401 愚人节 全国爱国卫生运动月 税收宣传月",
    u"0407 世界卫生日",
    u"0422 世界地球日",
    u"0423 世界图书和版权日",
    u"0424 亚非新闻工作者日",
    u"0501 国际劳动节",
    u"0504 五四青年节",
    u"0505 碘缺乏病防治日",
    u"0508 世界红十字日",
    u"0512 国际护士节",
    u"0515 国际家庭日",
    u"0517 世界电信日",
    u"0518 国际博物馆日",
    u"0520 全国学生营养日",
    u"0523 国际牛奶日",
    u"0531 世界无烟日",
    u"0601 国际儿童节",
    u"0605 世界环境日",
    u"0606 全国爱眼日",
    u"0617 世界防治荒漠化和干旱日",
    u"0623 国际奥林匹克日",
    u"0625 全国土地日",
    u"0626 国际禁毒日",
    u"0701 建党节 香港回归纪念日 世界建筑日",
    u"0702 国际体育记者日",
    u"0707 抗日战争纪念日",
    u"0711 世界人口日",
    u"0730 非洲妇女日",
    u"0801 建军节",
    u"0808 中国男子节(爸爸节)",
    u"0815 抗日战争胜利纪念日",
    u"0908 国际扫盲日 国际新闻工作者日",
    u"0910 教师节",
    u"0914 世界清洁地球日",
    u"0916 国际臭氧层保护日",
    u"0918 九一八事变纪念日",
    u"0920 全国爱牙日",
    u"0927 世界旅游日",
    u"1001*国庆节 世界音乐日 国际老人节",
    u"1001 世界素食日",
    u"1002 国际和平与民主自由斗争日",
    u"1004 世界动物日",
    u"1008 全国高血压日",
    u"1008 世界视觉日",
    u"1009 世界邮政日",
    u"1010 辛亥革命纪念日 世界精神卫生日",
    u"1013 世界保健日 国际教师节",
    u"1014 世界标准日",
    u"1015 国际盲人节(白手杖节)",
    u"1016 世界粮食日",
    u"1017 国际消除贫困日",
    u"1022 世界传统医药日",
    u"1024 联合国日",
    u"1031 世界勤俭日",
    u"1107 十月社会主义革命纪念日",
    u"1108 中国记者日",
    u"1109 全国消防安全宣传教育日",
    u"1110 世界青年节",
    u"1111 国际科学与和平周",
    u"1112 孙中山诞辰纪念日",
    u"1114 世界糖尿病日",
    u"1117 国际大学生节",
    u"1121 世界问候日 世界电视日",
    u"1129 声援巴勒斯坦人民国际日",
    u"1201 世界艾滋病日",
    u"1203 国际残疾人日",
    u"1205 国际志愿人员日",
    u"1208 国际儿童电视日",
    u"1209 世界足球日",
    u"1210 世界人权日",
    u"1212 西安事变纪念日",
    u"1213 南京大屠杀死难者国家公祭日",
    u"1221 国际篮球日",
    u"1224 平安夜",
    u"1225 圣诞节",
    u"1229 国际生物多样性日",
};

struct Festival
{
    int first = 0;  // month
    int second = 0; // day, or week and weekday
    int holiday = 0;
    QString name;
};

// Parses "MMxx" + mark + name; a malformed entry gives month 0, which matches nothing.
Festival parseFestival(const char16_t* entry)
{
    const QString text = QString::fromUtf16(entry).trimmed();
    Festival festival;
    bool monthOk = false;
    bool restOk = false;
    // Two 2-digit fields plus the mark need five characters; anything shorter gives the default,
    // month 0.
    if (text.size() < 5)
        return festival;
    festival.first = text.left(2).toInt(&monthOk);
    festival.second = text.mid(2, 2).toInt(&restOk);
    if (!monthOk || !restOk)
        return Festival{};
    // The mark sits at index 4; the name is everything from index 5, inner spaces included.
    festival.holiday = text.at(4) == QLatin1Char('*') ? 1 : 0;
    festival.name = text.mid(5);
    return festival;
}

void appendName(QString& text, const QString& name)
{
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += name;
}

// C++ % keeps the dividend's sign, so -3 % 10 is -3, and adding m gives the valid index 7.
int positiveMod(std::int64_t n, int m)
{
    const int r = int(n % m);
    return r < 0 ? r + m : r;
}

// Stem from n mod 10, branch from n mod 12; since 60 is their least common multiple, the pair
// repeats every 60 values of n.
QString ganZhi(std::int64_t n)
{
    return QString::fromUtf16(kStems[positiveMod(n, 10)]) + QString::fromUtf16(kBranches[positiveMod(n, 12)]);
}

// Gives an era name and year number, e.g. 1912 is era year 1 and 2024 is 75; 1949 still falls in
// the range before it, and years before 1875 use the plain Common Era form.
QString eraYear(int year)
{
    const auto named = [](const char16_t* era, int number) {
        const QString n = number == 1 ? QString::fromUtf16(u"元") : QString::number(number);
        return QString::fromUtf16(era) + n + QString::fromUtf16(u"年");
    };
    if (year >= 1875 && year <= 1908)
        return named(u"光绪", year - 1874);
    if (year >= 1909 && year <= 1911)
        return named(u"宣统", year - 1908);
    if (year >= 1912 && year <= 1949)
        return named(u"民国", year - 1911);
    if (year > 1949)
        return named(u"共和国", year - 1949);
    return QString::fromUtf16(u"公元") + QString::number(year) + QString::fromUtf16(u"年");
}

// Day of month (UTC) of solar term `k` of Gregorian year `year`.
int solarTermDay(int year, int k)
{
    // 100-nanosecond counts since 1601-01-01 UTC: 1900-01-06 02:05 plus whole tropical years.
    const std::int64_t ticks = 94359243000000000LL + std::int64_t(year - 1900) * 315569259747000LL +
                               kSolarTermMinutes[k] * 600000000LL;
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // Dividing by 10000 turns ticks into milliseconds; only the day of the month comes back, so
    // the caller compares it within the right month.
    return epoch.addMSecs(ticks / 10000).date().day();
}

} // namespace

// The low four bits hold the leap month; 0 means none, and the marker 15 also counts as none.
int CLunar::LeapMonth(int year)
{
    std::uint16_t value = 0;
    if (!yearEntry(year, value))
        return 0;
    const int leap = value & 0xF;
    return leap >= 1 && leap <= 12 ? leap : 0;
}

// The size of a year's leap month is stored in the next year's entry, whose low bits read 15 for
// 30 days.
int CLunar::LeapMonthDays(int year)
{
    if (LeapMonth(year) == 0)
        return 0;
    std::uint16_t next = 0;
    // The last year's leap size would lie past the table: it counts as a short month.
    if (!yearEntry(year + 1, next))
        return 29;
    return (next & 0xF) == 0xF ? 30 : 29;
}

// Month m's length bit is 16 - m, so month 1 is bit 15 and month 12 is bit 4, clear of leap bits
// 0-3. Months out of range return 0.
int CLunar::MonthDays(int year, int month)
{
    std::uint16_t value = 0;
    if (month < 1 || month > 12 || !yearEntry(year, value))
        return 0;
    return (value & (1u << (16 - month))) != 0 ? 30 : 29;
}

int CLunar::YearDays(int year)
{
    std::uint16_t value = 0;
    if (!yearEntry(year, value))
        return 0;
    // Starts from twelve 29-day months, 12 × 29 = 348, and adds 1 per 30-day month, then the leap
    // month's length. For example, seven long months and a 29-day leap month give 348 + 7 + 29 =
    // 384.
    int days = 348;
    for (int m = 1; m <= 12; ++m)
        if ((value & (1u << (16 - m))) != 0)
            ++days;
    return days + LeapMonthDays(year);
}

QString CLunar::LunarDayName(int day)
{
    return day >= 1 && day <= 30 ? QString::fromUtf16(kDayNames[day - 1]) : QString();
}

QString CLunar::LunarMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kMonthNames[month - 1]) : QString();
}

void CLunar::clearLunar()
{
    m_nYear = m_nMonth = m_nDay = 0;
    m_bLeap = 0;
    m_strDayName.clear();
    m_strMonthSize.clear();
    m_strYearGanZhi.clear();
    m_strMonthGanZhi.clear();
    m_strDayGanZhi.clear();
    m_strAnimal.clear();
    m_strLunarFestival.clear();
}

// Appends rather than replaces, so m_strSolarFestival must be cleared first, as Calculate does.
void CLunar::findSolarFestivals(const QDate& date)
{
    for (const char16_t* entry : kDateFestivals) {
        const Festival festival = parseFestival(entry);
        if (festival.first == date.month() && festival.second == date.day()) {
            appendName(m_strSolarFestival, festival.name);
            // A second entry of the date never takes back the holiday of the first (1 October).
            m_bHoliday = m_bHoliday ? 1 : festival.holiday;
        }
    }
    // QDate numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0 to match the entries.
    const int weekday = date.dayOfWeek() % 7; // 0 Sunday .. 6
    // The n-th such weekday of the month: the 2nd Sunday of May is the 2nd whatever
    // weekday the month begins on.
    const int week = (date.day() - 1) / 7 + 1;
    // Entry 0520 has second 20, meaning week 2 and weekday 0, so it matches a Sunday from May 8 to
    // 14; week 5 can only be days 29 to 31.
    for (const char16_t* entry : kWeekFestivals) {
        const Festival festival = parseFestival(entry);
        if (festival.first == date.month() && festival.second % 10 == weekday &&
            festival.second / 10 == week) {
            appendName(m_strSolarFestival, festival.name);
            m_bHoliday = m_bHoliday ? 1 : festival.holiday;
        }
    }
    if (date.day() == 13 && weekday == 5) {
        if (!m_strSolarFestival.isEmpty())
            m_strSolarFestival += QLatin1Char(' ');
        m_strSolarFestival += QString::fromUtf16(u" 黑色星期五");
    }
}

// Needs m_nYear, m_nMonth, m_nDay and m_bLeap already set. Day 00 entries match the month's last
// day, 29 or 30, which comes from the leap length when the date is in a leap month.
void CLunar::findLunarFestival()
{
    const int monthDays = m_bLeap ? LeapMonthDays(m_nYear) : MonthDays(m_nYear, m_nMonth);
    for (const char16_t* entry : kLunarFestivals) {
        const Festival festival = parseFestival(entry);
        if (festival.first != m_nMonth)
            continue;
        if (festival.second == m_nDay || (festival.second == 0 && m_nDay == monthDays)) {
            // Replaces rather than appends, so when two entries match one day, the later entry in
            // the list wins.
            m_strLunarFestival = festival.name;
            m_bHoliday = m_bHoliday ? 1 : festival.holiday;
        }
    }
}

// The fields are cleared first so that an early return leaves nothing stale, and the Gregorian
// parts are set before the table range checks so that they survive dates outside the table.
void CLunar::Calculate(const QDate& date)
{
    m_date = date;
    clearLunar();
    m_strEraYear.clear();
    m_strSolarTerm.clear();
    m_strSolarFestival.clear();
    m_bHoliday = 0;
    if (!date.isValid())
        return;
    const int y = date.year();
    m_strEraYear = eraYear(y);
    findSolarFestivals(date);
    // Each month holds two terms: March checks k = 4 and 5 against the date's day.
    for (int k = 2 * (date.month() - 1); k <= 2 * (date.month() - 1) + 1; ++k)
        if (solarTermDay(y, k) == date.day())
            m_strSolarTerm = QString::fromUtf16(kSolarTerms[k]);

    // Offset 0 is day 1 of month 1 of lunar 1900; for example, 1900-02-01 gives offset 1.
    std::int64_t offset = QDate(1900, 1, 31).daysTo(date);
    // Earlier dates keep their era, solar term and solar festivals, but get no lunar fields.
    if (offset < 0)
        return; // before the table

    int year = kFirstYear;
    int days = 0;
    // Subtracts whole lunar years while at least one day remains. An exact fit stops with offset
    // 0, which is day 1 of the next year; an overshoot is undone below.
    for (; year < kFirstYear + kYears && offset >= 1; ++year) {
        days = YearDays(year);
        offset -= days;
    }
    // The last subtraction went past the date, so that year's days are given back and the year
    // steps back to it.
    if (offset < 0) {
        offset += days;
        --year;
    }
    if (year >= kFirstYear + kYears)
        return; // past the table's last lunar year

    const int leap = LeapMonth(year);
    int leapTaken = 0;
    int month = 1;
    for (; month < 13 && offset >= 1; ++month) {
        // On first reaching leap + 1, month steps back so that this pass counts the leap copy of
        // month leap, and ++month then brings it to leap + 1 again for the ordinary month.
        if (leap != 0 && month == leap + 1 && leapTaken == 0) {
            --month;
            leapTaken = 1;
            days = LeapMonthDays(year);
        } else {
            days = MonthDays(year, month);
        }
        if (leapTaken == 1 && month == leap + 1)
            leapTaken = 0;
        offset -= days;
    }
    // Handles a count that ends exactly at a boundary next to the leap. With leap 5, finishing
    // ordinary month 5 leaves month 6 and leapTaken 0, so the date is day 1 of leap month 5.
    // Finishing leap month 5 leaves leapTaken 1, so the date is day 1 of ordinary month 6.
    if (offset == 0 && leap != 0 && month == leap + 1) {
        if (leapTaken == 1) {
            leapTaken = 0;
        } else {
            leapTaken = 1;
            --month;
        }
    }
    // On an overshoot, the last month's days are given back and month steps back; leapTaken still
    // tells whether that month was the leap copy.
    if (offset < 0) {
        offset += days;
        --month;
    }
    // A count that does not land inside a month leaves the lunar fields cleared.
    if (month < 1 || month > 12 || offset < 0 || offset > 29)
        return;

    m_nYear = year;
    m_nMonth = month;
    m_nDay = int(offset) + 1;
    m_bLeap = leapTaken;
    m_strDayName = LunarDayName(m_nDay);
    const int monthDays = m_bLeap ? LeapMonthDays(year) : MonthDays(year, month);
    m_strMonthSize = QString::fromUtf16(monthDays == 30 ? u"大" : u"小");
    // 1864 - 4 is a multiple of 12, so this index equals the year's branch index below.
    m_strAnimal = QString::fromUtf16(kAnimals[positiveMod(m_nYear - 4, 12)]);
    // n is 0 for 1864, giving the first stem and branch; each later year moves both on by one.
    m_strYearGanZhi = ganZhi(m_nYear - 1864);
    // year * 12 + month makes month 1 follow the previous year's month 12. A leap month carries
    // the number of the month before it, so it gets that month's names.
    m_strMonthGanZhi = ganZhi(std::int64_t(m_nYear) * 12 + m_nMonth - 22787);
    // Counts Gregorian days, so each day moves the pair on by one, independent of the lunar month.
    m_strDayGanZhi = ganZhi(QDate(1970, 1, 1).daysTo(date) + 25577);
    // Runs last because it reads the lunar fields set above.
    findLunarFestival();
}
