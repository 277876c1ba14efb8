#pragma once

#include <QLineEdit>

// The year field of the date picker: takes digits only (every other typed character,
// Backspace included, is dropped) and, on losing the focus, brings a year below 1901 up to
// 1901 and one above 2050 down to 2050. GUI thread only.
class CYearEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CYearEdit(QWidget* parent = nullptr);

    // Places the field at `rect` in `parent` under the control id `id`; true when it exists.
    bool Create(const QRect& rect, QWidget* parent, int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
