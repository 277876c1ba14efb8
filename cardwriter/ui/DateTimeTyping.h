#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QDateTimeEdit;
class QLineEdit;

// Typing into the date and time edits as a date or time is written. Digits typed over a
// selection that spans several fields (all of it after Ctrl+A, or a drag across fields) fill
// the fields from the first selected one on, as typing into one field does; Qt's edit would
// drop them. A separator typed right after the edit left a full field by itself (2027 in a
// year, 3 in a month, 7 in an hour) closes that field and stays in the next one; Qt's edit
// would take it as a move past the next field. A modifier pressed in between (the Shift of a
// ":") changes nothing. An event filter for the edits it watches; GUI thread only.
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
    struct Span
    {
        int from = 0;
        int to = 0; // past the field's last character
    };

    // Where each field lies in the edit's text, in the order shown; empty when a field's text
    // is not found.
    static std::vector<Span> fieldSpans(const QDateTimeEdit& edit, const QString& text);
    // Selects the first field of a selection over several fields; a selection within one field
    // is left as it is.
    static void narrowSelection(QDateTimeEdit& edit, const QLineEdit& line);
    // True when `typed` is the separator that closes the field the edit has just left by itself.
    bool closesFieldLeft(const QDateTimeEdit& edit, const QLineEdit& line, const QString& typed) const;

    // The edit and field that the last character was typed into; cleared by any other key but a
    // modifier (Shift, AltGr, ...) and when the edit loses the focus.
    QPointer<QDateTimeEdit> m_typedInto;
    int m_typedField = -1;
};
