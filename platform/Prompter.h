#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// Message boxes and the standard dialogs, behind one interface so that core code
// never opens a widget itself and tests answer every prompt from a script.
// Prompts are modal: the user-interface implementation must be called on the GUI
// thread; the scripted one may be called from any thread.
enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};
enum class MessageIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};
// The dialog results the callers compare with (IDOK, IDCANCEL, IDYES, IDNO).
enum class MessageAnswer
{
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7
};

struct FileDialogRequest
{
    QString caption;
    QString directory; // starting folder; empty = the dialog's choice
    QString fileName;  // proposed name
    QString filter;    // Qt form: "Programs (*.pro);;All files (*)"
};

struct FontChoice
{
    QFont font;
    QColor color;
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual MessageAnswer message(const QString& text, const QString& caption, MessageButtons buttons,
                                  MessageIcon icon) = 0;
    // Each chooser gives nothing when the user cancels.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QStringList> openFiles(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    // One line of text; `password` hides what is typed.
    virtual std::optional<QString> askText(const QString& caption, const QString& label,
                                           const QString& initial, bool password) = 0;

    // The process-wide prompter: the one installed, or one that answers every
    // prompt as cancelled (and logs it) when none is.
    static Prompter& instance();
    // Installs `prompter` (nullptr removes it). The caller keeps ownership and keeps
    // it alive while installed.
    static void install(Prompter* prompter);

    // The answer a box gives when it is closed without a choice: Cancel where the
    // box has it, else No, else Ok.
    static MessageAnswer dismissAnswer(MessageButtons buttons);
    // Converts a filter of the form "Programs (*.pro)|*.pro|All (*.*)|*.*||" into Qt's form.
    static QString filterFromPairs(const QString& pairs);
};
