/*
 * Stands in for user prompts with answers queued in advance. Each answer call appends to a queue
 * under the mutex; each prompt call records what it would show, takes the front answer when its
 * kind matches, and otherwise reports a failure through the handler given at construction, which
 * is qFatal when none was. Answers are consumed strictly in order, and a mismatched kind consumes
 * nothing. The records of shown prompts and the count of answers left let a caller check
 * afterwards that the script ran exactly as planned.
 */
#include "ScriptedPrompter.h"

#include <QtGlobal>

namespace {

// Names a prompt kind for failure text; the return after the switch covers values outside the
// enumeration.
const char* kindName(ScriptedPrompter::Kind kind)
{
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        return "message box";
    case ScriptedPrompter::Kind::OpenFile:
        return "open-file dialog";
    case ScriptedPrompter::Kind::OpenFiles:
        return "open-files dialog";
    case ScriptedPrompter::Kind::SaveFile:
        return "save-file dialog";
    case ScriptedPrompter::Kind::Folder:
        return "folder dialog";
    case ScriptedPrompter::Kind::Color:
        return "colour dialog";
    case ScriptedPrompter::Kind::Font:
        return "font dialog";
    case ScriptedPrompter::Kind::Text:
        return "text prompt";
    }
    return "prompt";
}

} // namespace

ScriptedPrompter::ScriptedPrompter(std::function<void(const QString&)> onFailure)
    : m_onFailure(std::move(onFailure))
{
    // An empty handler becomes qFatal, so an unexpected prompt stops the program rather than
    // passing unnoticed.
    if (!m_onFailure)
        m_onFailure = [](const QString& what) { qFatal("%s", qPrintable(what)); };
}

void ScriptedPrompter::script(Kind kind, bool given, QVariant value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(Answer{kind, given, std::move(value)});
}

void ScriptedPrompter::answerMessage(MessageAnswer answer)
{
    // A message answer is always given; it is stored as its integer value and cast back in
    // message().
    script(Kind::Message, true, static_cast<int>(answer));
}

void ScriptedPrompter::answerOpenFile(std::optional<QString> path)
{
    // Nothing stands for a cancelled dialog: `given` is false and a default value fills the slot.
    script(Kind::OpenFile, path.has_value(), path.value_or(QString()));
}

void ScriptedPrompter::answerOpenFiles(std::optional<QStringList> paths)
{
    script(Kind::OpenFiles, paths.has_value(), paths.value_or(QStringList()));
}

void ScriptedPrompter::answerSaveFile(std::optional<QString> path)
{
    script(Kind::SaveFile, path.has_value(), path.value_or(QString()));
}

void ScriptedPrompter::answerFolder(std::optional<QString> folder)
{
    script(Kind::Folder, folder.has_value(), folder.value_or(QString()));
}

void ScriptedPrompter::answerColor(std::optional<QColor> color)
{
    script(Kind::Color, color.has_value(), color.value_or(QColor()));
}

void ScriptedPrompter::answerFont(std::optional<FontChoice> font)
{
    // Stored through QVariant::fromValue; takeValue reads it back with value<FontChoice>().
    script(Kind::Font, font.has_value(), QVariant::fromValue(font.value_or(FontChoice())));
}

void ScriptedPrompter::answerText(std::optional<QString> text)
{
    script(Kind::Text, text.has_value(), text.value_or(QString()));
}

std::vector<ScriptedPrompter::Shown> ScriptedPrompter::shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

std::size_t ScriptedPrompter::unansweredCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers.size();
}

std::optional<ScriptedPrompter::Answer> ScriptedPrompter::take(const Shown& shown)
{
    QString failure;
    std::optional<Answer> answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Every prompt is recorded, even one that fails, so shown() lists it too.
        m_shown.push_back(shown);
        if (m_answers.empty()) {
            failure = QStringLiteral("unexpected %1 \"%2\" (%3): no answer is scripted")
                          .arg(QLatin1String(kindName(shown.kind)), shown.text, shown.caption);
        } else if (m_answers.front().kind != shown.kind) {
            failure = QStringLiteral("unexpected %1 \"%2\" (%3): the script expects a %4")
                          .arg(QLatin1String(kindName(shown.kind)), shown.text, shown.caption,
                               QLatin1String(kindName(m_answers.front().kind)));
        } else {
            answer = m_answers.front();
            m_answers.pop_front();
        }
    }
    // Called without the lock, so a handler may look at the prompter.
    if (!failure.isEmpty())
        m_onFailure(failure);
    return answer;
}

MessageAnswer ScriptedPrompter::message(const QString& text, const QString& caption, MessageButtons buttons,
                                        MessageIcon)
{
    const auto answer = take(Shown{Kind::Message, text, caption, buttons});
    // When the failure handler returns instead of stopping the program, the message is closed with
    // what dismissAnswer(buttons) gives.
    if (!answer)
        return dismissAnswer(buttons);
    return static_cast<MessageAnswer>(answer->value.toInt());
}

template <typename T> std::optional<T> ScriptedPrompter::takeValue(const Shown& shown)
{
    const auto answer = take(shown);
    // A missing answer and a scripted cancel both come back as nothing.
    if (!answer || !answer->given)
        return std::nullopt;
    return answer->value.value<T>();
}

std::optional<QString> ScriptedPrompter::openFile(const FileDialogRequest& request)
{
    // File dialogs record their caption as both text and caption, along with the whole request for
    // later checks.
    return takeValue<QString>(
        Shown{Kind::OpenFile, request.caption, request.caption, MessageButtons::Ok, request});
}

std::optional<QStringList> ScriptedPrompter::openFiles(const FileDialogRequest& request)
{
    return takeValue<QStringList>(
        Shown{Kind::OpenFiles, request.caption, request.caption, MessageButtons::Ok, request});
}

std::optional<QString> ScriptedPrompter::saveFile(const FileDialogRequest& request)
{
    return takeValue<QString>(
        Shown{Kind::SaveFile, request.caption, request.caption, MessageButtons::Ok, request});
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& caption, const QString&)
{
    // Only the caption is recorded; the start folder is ignored.
    return takeValue<QString>(Shown{Kind::Folder, caption, caption});
}

std::optional<QColor> ScriptedPrompter::chooseColor(const QColor&)
{
    // Colour and font prompts carry no text, so they are recorded with empty text and caption, and
    // the initial value is ignored.
    return takeValue<QColor>(Shown{Kind::Color, QString(), QString()});
}

std::optional<FontChoice> ScriptedPrompter::chooseFont(const FontChoice&)
{
    return takeValue<FontChoice>(Shown{Kind::Font, QString(), QString()});
}

std::optional<QString> ScriptedPrompter::askText(const QString& caption, const QString& label, const QString&,
                                                 bool)
{
    // The label is recorded as the prompt text; the default text and the trailing flag are
    // ignored.
    return takeValue<QString>(Shown{Kind::Text, label, caption});
}
