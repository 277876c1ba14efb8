/*
 * A line edit for a year that drops every typed character that is not a single digit. On losing
 * the focus, it clamps the year to LunarCalendar's first and last years.
 */
#include "CYearEdit.h"

#include "LunarCalendar.h"

#include <QKeyEvent>

CYearEdit::CYearEdit(QWidget* parent) : QLineEdit(parent) {}

bool CYearEdit::Create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(id));
    show();
    return true;
}

void CYearEdit::keyPressEvent(QKeyEvent* event)
{
    // Only typed characters are filtered, Backspace among them; keys that edit without typing
    // (arrows, Delete) pass.
    const QString text = event->text();
    const bool typed =
        (!text.isEmpty() && event->key() != Qt::Key_Delete) || event->key() == Qt::Key_Backspace;
    if (typed && !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CYearEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Text that is not a number reads as 0 and so becomes the first year; years within the range
    // are left as typed.
    const int year = text().trimmed().toInt();
    if (year < LunarCalendar::kFirstYear)
        setText(QString::asprintf("%4d", LunarCalendar::kFirstYear));
    else if (year > LunarCalendar::kLastYear)
        setText(QString::asprintf("%4d", LunarCalendar::kLastYear));
}
