#include "DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Keys that only change what the next key types (Shift for the ":" of a time, AltGr or a
// level shift for a separator on other layouts): pressing one types nothing and moves nothing.
bool onlyModifies(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

DateTimeTyping::DateTimeTyping(QObject* parent) : QObject(parent) {}

void DateTimeTyping::watch(QDateTimeEdit* edit)
{
    edit->installEventFilter(this);
}

bool DateTimeTyping::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::FocusOut && m_typedInto == edit)
        m_typedInto.clear();
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The Shift of a ":" comes between the field typed into and its separator.
    if (onlyModifies(key->key()))
        return false;
    const bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QLineEdit* line = edit->findChild<QLineEdit*>();
    if (!typed || !line) {
        m_typedInto.clear();
        return false;
    }
    if (closesFieldLeft(*edit, *line, key->text())) {
        m_typedInto.clear();
        return true; // the edit is already where the separator leads
    }
    if (line->hasSelectedText())
        narrowSelection(*edit, *line);
    m_typedInto = edit;
    m_typedField = edit->currentSectionIndex();
    return false; // the edit takes the key as ever
}

std::vector<DateTimeTyping::Span> DateTimeTyping::fieldSpans(const QDateTimeEdit& edit, const QString& text)
{
    // Each field is found after the one before it: separators hold no digits.
    std::vector<Span> spans;
    int at = 0;
    for (int i = 0; i < edit.sectionCount(); ++i) {
        const QString field = edit.sectionText(edit.sectionAt(i));
        const int from = text.indexOf(field, at);
        if (from < 0)
            return {};
        at = from + field.size();
        spans.push_back({from, at});
    }
    return spans;
}

void DateTimeTyping::narrowSelection(QDateTimeEdit& edit, const QLineEdit& line)
{
    const int start = line.selectionStart();
    const int end = start + line.selectedText().size();
    const std::vector<Span> spans = fieldSpans(edit, line.text());
    int first = -1;
    int last = -1;
    for (int i = 0; i < int(spans.size()); ++i) {
        if (first < 0 && spans[std::size_t(i)].to > start)
            first = i;
        if (spans[std::size_t(i)].from < end)
            last = i;
    }
    if (first >= 0 && last > first)
        edit.setSelectedSection(edit.sectionAt(first));
}

bool DateTimeTyping::closesFieldLeft(const QDateTimeEdit& edit, const QLineEdit& line,
                                     const QString& typed) const
{
    // Letters and digits go into fields; only a character of a separator can close one.
    if (typed.front().isLetterOrNumber() || m_typedInto != &edit)
        return false;
    // The edit left the field typed into for the next one, which it selected whole; a click or
    // a key since then would have changed that.
    const int field = edit.currentSectionIndex();
    if (field != m_typedField + 1 || field <= 0)
        return false;
    const std::vector<Span> spans = fieldSpans(edit, line.text());
    if (int(spans.size()) <= field)
        return false;
    const Span& previous = spans[std::size_t(field - 1)];
    const Span& current = spans[std::size_t(field)];
    if (line.selectionStart() != current.from || line.selectedText().size() != current.to - current.from)
        return false;
    return line.text().mid(previous.to, current.from - previous.to).contains(typed);
}
