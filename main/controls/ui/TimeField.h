#pragma once

#include <QAbstractSpinBox>
#include <QTime>

// A time of day as hours, minutes and seconds ("HH:mm:ss") that takes typed digits as typed:
// each digit overwrites the digit under the cursor and the colons are stepped over, so
// "104000", or "10:40:00" over a selected text, gives 10:40:00. The arrow keys and the buttons
// step the field under the cursor, wrapping within it. A field typed beyond its range (hour 24
// and more, minute or second 60 and more) counts as its largest value. timeChanged follows
// every change of the time the field shows, typed, stepped or set. GUI thread only.
class TimeField : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

    QTime time() const;
    void setTime(const QTime& time);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    void timeChanged(const QTime& time);

protected:
    StepEnabled stepEnabled() const override;

private:
    // Hours, minutes and seconds of a text as the field shows it; blanks count as 0.
    static void fields(const QString& text, int (&values)[3], bool* inRange = nullptr);
    void onTextChanged();

    QTime m_shown{0, 0}; // the time last told by timeChanged
};
