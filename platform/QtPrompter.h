#pragma once

#include "Prompter.h"

// The prompter of the running programs: Qt's message box and standard dialogs,
// parented to the active window. GUI thread only.
class QtPrompter final : public Prompter
{
public:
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
};
