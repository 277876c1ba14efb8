#pragma once

#include <QIntValidator>

// A whole number within a range that holds 0, refused as it is typed once it lies outside:
// QIntValidator lets such a number stand as unfinished (an edit then shows it and hands it on),
// this one keeps the keystroke or the paste out. Within a range that holds 0 every beginning
// of a number in range is in range too, so nothing within it is kept from being typed; only an
// empty text or a lone sign stands unfinished. GUI thread only; the edit it validates owns it
// (Qt parent).
class StrictIntValidator final : public QIntValidator
{
    Q_OBJECT
public:
    StrictIntValidator(int bottom, int top, QObject* parent);

    State validate(QString& input, int& position) const override;
};
