#pragma once

#include "QuilletExport.h"

#include <QDate>
#include <QString>

// The Chinese lunar date of a Gregorian date, with its names: lunar year, month and day,
// the leap-month mark, the stem-branch names, the zodiac animal, the era year name, the
// solar term of the day and the festivals of the date with their holiday mark.
// The table covers lunar years 1900 to 2099 (1900-01-31 to the end of lunar 2099); for a
// date outside it, or an invalid date, the lunar numbers are 0 and every name is empty.
// Plain value object; any thread.
class QUILLET_EXPORT CLunar
{
public:
    CLunar() = default;
    virtual ~CLunar() = default;

    void Calculate(const QDate& date);
    // True when the last date given lay within the table.
    bool HasLunarDate() const { return m_nMonth != 0; }

    // Names of lunar days 1..30 and months 1..12; empty for any other number.
    static QString LunarDayName(int day);
    static QString LunarMonthName(int month);

    // Table look-ups for lunar year `year` (1900..2099; 0 outside).
    static int YearDays(int year);
    static int LeapMonth(int year);     // 0 when the year has none
    static int LeapMonthDays(int year); // 0 when the year has none
    static int MonthDays(int year, int month);

    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    QString m_strEraYear;
    QString m_strDayName;
    QString m_strMonthSize;
    int m_bLeap = 0;
    QString m_strYearGanZhi;
    QString m_strMonthGanZhi;
    QString m_strDayGanZhi;
    QString m_strAnimal;
    QString m_strLunarFestival;
    QString m_strSolarFestival; // names joined by single spaces
    QString m_strSolarTerm;
    int m_bHoliday = 0;
    QDate m_date;

private:
    void clearLunar();
    void findSolarFestivals(const QDate& date);
    void findLunarFestival();
};
