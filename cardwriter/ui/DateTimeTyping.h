#pragma once

#include <QObject>

class QDateTimeEdit;
class QLineEdit;

// Digits typed over a selection that spans several fields of a date or time edit (all of it
// after Ctrl+A, or a drag across fields) fill the fields from the first selected one on, as
// typing into one field does; Qt's edit would drop them. An event filter for the edits it
// watches; GUI thread only.
class DateTimeTyping : public QObject
{
    Q_OBJECT
public:
    explicit DateTimeTyping(QObject* parent = nullptr);

    // Watches the key presses of `edit` (not owned).
    void watch(QDateTimeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects the first field of a selection over several fields; a selection within one field
    // is left as it is.
    static void narrowSelection(QDateTimeEdit& edit, const QLineEdit& line);
};
