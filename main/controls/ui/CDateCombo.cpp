/*
 * Turns a left press into a calendar request instead of opening the list, and swallows left double
 * clicks. Other buttons keep the combo's own handling.
 */
#include "CDateCombo.h"

#include <QMouseEvent>

CDateCombo::CDateCombo(QWidget* parent) : QComboBox(parent) {}

void CDateCombo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QComboBox::mousePressEvent(event);
        return;
    }
    event->accept();
    emit calendarRequested(this);
}

void CDateCombo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        QComboBox::mouseDoubleClickEvent(event);
    else
        event->accept();
}
