#pragma once

#include "Prompter.h"

#include <QVariant>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// A prompter for tests: every prompt takes the next scripted answer. A prompt
// that the script does not expect (none left, or another kind of prompt) is
// reported through the failure handler and answered as cancelled, so a test
// fails clearly and never blocks. Every prompt shown is logged.
// May be called from any thread.
class ScriptedPrompter final : public Prompter
{
public:
    enum class Kind
    {
        Message,
        OpenFile,
        OpenFiles,
        SaveFile,
        Folder,
        Color,
        Font,
        Text
    };

    struct Shown
    {
        Kind kind;
        QString text;    // message text, label or caption
        QString caption; // box caption or dialog caption
        MessageButtons buttons = MessageButtons::Ok;
        FileDialogRequest request; // what a file dialog was asked to show
    };

    // `onFailure` receives a description of each unexpected prompt; the default
    // handler stops the process with that description.
    explicit ScriptedPrompter(std::function<void(const QString&)> onFailure = {});

    void answerMessage(MessageAnswer answer);
    // An empty optional scripts a cancelled dialog.
    void answerOpenFile(std::optional<QString> path);
    void answerOpenFiles(std::optional<QStringList> paths);
    void answerSaveFile(std::optional<QString> path);
    void answerFolder(std::optional<QString> folder);
    void answerColor(std::optional<QColor> color);
    void answerFont(std::optional<FontChoice> font);
    void answerText(std::optional<QString> text);

    std::vector<Shown> shown() const;
    std::size_t unansweredCount() const;

    MessageAnswer message(const QString& text, const QString& caption, MessageButtons buttons,
                          MessageIcon icon) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QStringList> openFiles(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<QString> askText(const QString& caption, const QString& label, const QString& initial,
                                   bool password) override;

private:
    struct Answer
    {
        Kind kind;
        bool given = false; // false: the dialog was cancelled
        QVariant value;
    };

    void script(Kind kind, bool given, QVariant value);
    // Logs the prompt and takes the next answer when it is of `kind`.
    std::optional<Answer> take(const Shown& shown);
    // The scripted value of a chooser, or nothing when it is cancelled or unexpected.
    template <typename T> std::optional<T> takeValue(const Shown& shown);

    std::function<void(const QString&)> m_onFailure;
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

Q_DECLARE_METATYPE(FontChoice)
