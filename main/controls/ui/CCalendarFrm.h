#pragma once

#include <QFrame>

class CCalendar;
class CYearEdit;
class QComboBox;
class QPushButton;
class SpinButton;

// The date picker's frame: the calendar, a year field with its spin, the month list, the
// lunar year, month, day and solar term of the chosen date, today's date, and the buttons
// "今天" (go to today) and "確定" (confirm the date through dateConfirmed).
// GUI thread only.
class CCalendarFrm : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 214;
    // Control ids of the children.
    enum ControlId
    {
        YearEditId = 5101,
        MonthListId = 5102,
        SpinId = 5103,
        TodayId = 5105,
        CalendarId = 5107,
        ConfirmId = 5112,
    };

    explicit CCalendarFrm(QWidget* parent = nullptr);

    // Places the frame (340 by 214) with its top-left at `rect`'s in `parent`; true when it exists.
    bool Create(const QRect& rect, QWidget* parent, int id);

    // Brings the year field, spin and month list in line with the calendar's date, first
    // shortening the day to the month's length.
    void SyncDateControls();

    CCalendar* calendar() const { return m_calendar; }
    CYearEdit* yearEdit() const { return m_yearEdit; }
    QComboBox* monthList() const { return m_monthList; }
    QPushButton* todayButton() const { return m_today; }
    QPushButton* confirmButton() const { return m_confirm; }

signals:
    // "確定": the chosen date, for the owner of the dialog that holds the frame.
    void dateConfirmed(int year, int month, int day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Client coordinates (inside the frame's edge) to the widget's own.
    QRect clientRect(int left, int top, int right, int bottom) const;
    void onMonthChanged(int index);
    void onYearEdited(const QString& text);
    void onToday();
    // Sets the calendar's year and month, keeping the day within the month.
    void moveCalendar(int year, int month);
    void paintLunarText(QPainter& painter);

    CCalendar* m_calendar;
    SpinButton* m_spin;
    QComboBox* m_monthList;
    CYearEdit* m_yearEdit;
    QPushButton* m_today;
    QPushButton* m_confirm;
};
