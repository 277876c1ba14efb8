#pragma once

#include "CalendarMonth.h"
#include "Colour.h"

#include <QFrame>
#include <QImage>

#include <array>
#include <map>

// One Gregorian month as a grid of dates, each with the picture of its lunar day, under a
// band of week-day heads (Sunday first). A click on a date selects it and tells the owner
// through dayClicked; the context menu changes four of its six colours through the colour
// prompt. Dates lie between 1901-01-01 and 2050-12-31; it starts on today's date (UTC).
// GUI thread only.
class CCalendar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 228;
    static constexpr int kHeight = 150;

    // The colours, in this order.
    enum ColorIndex
    {
        DateBackground,     // 0xFFFFFF
        DateText,           // 0x000000
        SelectedBackground, // 0xE69696
        SelectedText,       // 0xFFFFFF
        TitleBackground,    // 0x4646BE
        TitleText,          // 0x00FFFF
        ColorCount
    };
    // Commands of the context menu.
    enum Command
    {
        ChooseTitleBackground = 5108,
        ChooseTitleText = 5109,
        ChooseSelectedBackground = 5110,
        ChooseDateText = 5111,
    };

    explicit CCalendar(QWidget* parent = nullptr);

    // Places the calendar (228 by 150) with its top-left at `rect`'s in `parent` under the
    // control id `id`; true when it exists.
    bool Create(const QRect& rect, QWidget* parent, int id);

    // A date within the range: stored, true. Otherwise false and nothing changes.
    bool SetDate(int year, int month, int day);
    void GetDate(int& year, int& month, int& day) const;

    COLORREF GetColor(ColorIndex index) const { return m_colors[std::size_t(index)]; }
    // Runs a context-menu command: asks for the colour and repaints on a choice.
    void OnCommand(int command);

signals:
    // A click chose another date.
    void dayClicked(int year, int month, int day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void paintTitle(QPainter& painter, const QRect& client) const;
    void paintDay(QPainter& painter, const QPoint& origin, const CalendarMonth& month, int day) const;

    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    std::array<COLORREF, ColorCount> m_colors;
    std::map<int, QImage> m_pictures; // by resource id
};
