#include "CalendarMonth.h"

#include "LunarCalendar.h"

CalendarMonth::CalendarMonth(int year, int month) : m_year(year), m_month(month)
{
    if (!LunarCalendar::isValidDate(year, month, 1))
        return;
    m_days = LunarCalendar::daysInMonth(year, month);
    m_firstWeekDay = LunarCalendar::weekDay(year, month, 1);
    // Every date asks the lunar calendar itself, so leap months and the lunar new year need
    // no stepping of their own.
    for (int day = 1; day <= m_days; ++day) {
        int lunarYear = 0;
        int lunarMonth = 0;
        int lunarDay = 0;
        LunarCalendar::GetLunarDate(year, month, day, lunarYear, lunarMonth, lunarDay);
        if (lunarDay == 1)
            m_pictures[std::size_t(day - 1)] = kFirstMonthPicture + lunarMonth - 1;
        else if (lunarDay > 1)
            m_pictures[std::size_t(day - 1)] = kFirstDayPicture + lunarDay - 1;
    }
}

QPoint CalendarMonth::numberPosition(int day) const
{
    return QPoint(2 + kColumnWidth * column(day), kGridTop + kRowHeight * row(day) + 2);
}

QPoint CalendarMonth::picturePosition(int day) const
{
    return numberPosition(day) + QPoint(17, 0);
}

QRect CalendarMonth::selectionRect(int day) const
{
    const int x = 2 + kColumnWidth * column(day);
    const int top = kGridTop + kRowHeight * row(day);
    return QRect(x - 1, top, 30, kRowHeight); // x - 1 .. x + 29, exclusive
}

int CalendarMonth::pictureOf(int day) const
{
    return day >= 1 && day <= m_days ? m_pictures[std::size_t(day - 1)] : 0;
}

int CalendarMonth::dayAt(const QPoint& point) const
{
    // Above the grid is the title band, not the first row.
    if (m_days == 0 || point.y() < kGridTop || point.x() < 0)
        return 0;
    const int row = (point.y() - kGridTop) / kRowHeight;
    const int column = point.x() / kColumnWidth;
    if (row >= kRows || column > 6)
        return 0;
    const int day = row * 7 - m_firstWeekDay + 1 + column;
    return day >= 1 && day <= m_days ? day : 0;
}
