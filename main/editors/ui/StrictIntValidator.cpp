/*
 * Narrows QIntValidator: an Intermediate text that parses as a number outside [bottom, top]
 * becomes Invalid. Every other verdict stands.
 */
#include "StrictIntValidator.h"

StrictIntValidator::StrictIntValidator(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State StrictIntValidator::validate(QString& input, int& position) const
{
    const State state = QIntValidator::validate(input, position);
    if (state != Intermediate)
        return state;
    bool isNumber = false;
    const qlonglong value = locale().toLongLong(input, &isNumber);
    return isNumber && (value < bottom() || value > top()) ? Invalid : Intermediate;
}
