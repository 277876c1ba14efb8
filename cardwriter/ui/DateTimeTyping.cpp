#include "DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

DateTimeTyping::DateTimeTyping(QObject* parent) : QObject(parent) {}

void DateTimeTyping::watch(QDateTimeEdit* edit)
{
    edit->installEventFilter(this);
}

bool DateTimeTyping::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QLineEdit* line = edit->findChild<QLineEdit*>();
    if (typed && line && line->hasSelectedText())
        narrowSelection(*edit, *line);
    return false; // the edit takes the key as ever
}

void DateTimeTyping::narrowSelection(QDateTimeEdit& edit, const QLineEdit& line)
{
    const int start = line.selectionStart();
    const int end = start + line.selectedText().size();
    const QString text = line.text();
    // The fields in the order shown, each found after the one before it.
    int first = -1;
    int last = -1;
    int at = 0;
    for (int i = 0; i < edit.sectionCount(); ++i) {
        const QString field = edit.sectionText(edit.sectionAt(i));
        const int from = text.indexOf(field, at);
        if (from < 0)
            return;
        at = from + field.size();
        if (first < 0 && at > start)
            first = i;
        if (from < end)
            last = i;
    }
    if (first >= 0 && last > first)
        edit.setSelectedSection(edit.sectionAt(first));
}
