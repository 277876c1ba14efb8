/*
 * A spin box that edits a time as hh:mm:ss text under an input mask. fields parses any text into
 * three clamped values and is shared by time, validate, fixup and stepBy. stepBy changes the field
 * under the cursor with wraparound. timeChanged is emitted only when the parsed time differs from
 * the last one emitted.
 */
#include "TimeField.h"

#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kLimits[3] = {24, 60, 60}; // hours, minutes, seconds
constexpr int kFieldLength = 3;          // two digits and the colon after them

QString timeText(const int (&values)[3])
{
    return QString::asprintf("%02d:%02d:%02d", values[0], values[1], values[2]);
}

} // namespace

TimeField::TimeField(QWidget* parent) : QAbstractSpinBox(parent)
{
    // Typing overwrites digit by digit and skips the colons; only digits are taken.
    lineEdit()->setInputMask(QStringLiteral("99:99:99"));
    lineEdit()->setText(QStringLiteral("00:00:00"));
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TimeField::onTextChanged);
}

void TimeField::onTextChanged()
{
    const QTime shown = time();
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit timeChanged(shown);
}

// A blank digit counts as 0 in its place, and a value past its limit becomes the limit less one;
// both clear the in-range flag. For example "1 :75:00" gives 10, 59 and 0.
void TimeField::fields(const QString& text, int (&values)[3], bool* inRange)
{
    bool ok = true;
    for (int field = 0; field < 3; ++field) {
        int value = 0;
        for (int digit = 0; digit < 2; ++digit) {
            const int at = field * kFieldLength + digit;
            const QChar c = at < text.size() ? text.at(at) : QChar();
            if (c.isDigit())
                value = value * 10 + c.digitValue();
            else {
                value *= 10;
                ok = false; // a blank left while typing
            }
        }
        if (value >= kLimits[field]) {
            value = kLimits[field] - 1;
            ok = false;
        }
        values[field] = value;
    }
    if (inRange)
        *inRange = ok;
}

QTime TimeField::time() const
{
    int values[3];
    fields(text(), values);
    return QTime(values[0], values[1], values[2]);
}

void TimeField::setTime(const QTime& time)
{
    // An invalid time is shown as midnight.
    const QTime valid = time.isValid() ? time : QTime(0, 0);
    const int values[3] = {valid.hour(), valid.minute(), valid.second()};
    lineEdit()->setText(timeText(values));
}

QValidator::State TimeField::validate(QString& input, int&) const
{
    bool inRange = false;
    int values[3];
    fields(input, values, &inRange);
    // A blank or a field beyond its range may still be typed over.
    return inRange ? QValidator::Acceptable : QValidator::Intermediate;
}

void TimeField::fixup(QString& input) const
{
    int values[3];
    fields(input, values);
    input = timeText(values);
}

void TimeField::stepBy(int steps)
{
    const int cursor = lineEdit()->cursorPosition();
    // Each field takes three characters, so cursor 4 picks minutes and cursor 8 seconds; the min
    // caps the field at seconds.
    const int field = std::min(2, cursor / kFieldLength);
    int values[3];
    fields(text(), values);
    const int limit = kLimits[field];
    // Adding the limit before the second modulo keeps negative steps in range: 0 minus 1 minute
    // gives 59, and 59 plus 1 gives 0.
    values[field] = ((values[field] + steps) % limit + limit) % limit;
    lineEdit()->setText(timeText(values));
    // The stepped field stays selected, as a time picker keeps it.
    lineEdit()->setSelection(field * kFieldLength, 2);
}

QAbstractSpinBox::StepEnabled TimeField::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}
