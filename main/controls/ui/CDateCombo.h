#pragma once

#include <QComboBox>

// A date field that looks like a drop-down list but never drops: a left click asks the
// owner to show or hide the calendar instead, and a double click is ignored.
// GUI thread only.
class CDateCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CDateCombo(QWidget* parent = nullptr);

signals:
    // The owner shows or hides its calendar for this combo.
    void calendarRequested(CDateCombo* combo);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
