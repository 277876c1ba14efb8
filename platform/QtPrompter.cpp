/*
 * Implements the Prompter interface with Qt's modal message box and standard dialogs, each
 * parented to whichever window is active when it is called. Helpers map the interface's button and
 * icon values onto QMessageBox, and join a request's folder and file name into the dialog's start
 * path. Every method returns nullopt when the user cancels, which Qt reports as an empty path, an
 * invalid colour or a false ok flag. The open dialogs are built as objects so their file model can
 * be reached; save and folder use Qt's static helpers.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Null when no window of the application is active; the dialog then has no parent.
QWidget* owner()
{
    return QApplication::activeWindow();
}

// MessageButtons::Ok falls through to a single Ok button.
QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Directory "/tmp" and file "a.txt" give "/tmp/a.txt"; an empty file name gives the directory
// alone, and an empty directory gives the file name alone.
QString startPath(const FileDialogRequest& request)
{
    if (request.fileName.isEmpty())
        return request.directory;
    if (request.directory.isEmpty())
        return request.fileName;
    return request.directory + QLatin1Char('/') + request.fileName;
}

// The open dialog's choice, empty when cancelled. The files the chosen filter leaves out show
// greyed, and a name typed in the dialog is taken whether or not the filter lists it: what
// the file is, the caller tells, so nothing typed is dropped without a word.
QStringList chooseToOpen(const FileDialogRequest& request, QFileDialog::FileMode mode)
{
    QFileDialog dialog(owner(), request.caption, startPath(request), request.filter);
    dialog.setFileMode(mode);
    // Without a QFileSystemModel child this step is skipped and the filter keeps the dialog's own
    // handling.
    if (auto* files = dialog.findChild<QFileSystemModel*>())
        files->setNameFilterDisables(true);
    // A rejected or closed dialog gives an empty list, which openFile and openFiles turn into
    // nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

MessageAnswer QtPrompter::message(const QString& text, const QString& caption, MessageButtons buttons,
                                  MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, standardButtons(buttons), owner());
    // exec() returns the standard button that was clicked.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    // Any other result is mapped by dismissAnswer from the buttons that were offered, not from a
    // click.
    default:
        return dismissAnswer(buttons); // closed by the window manager
    }
}

std::optional<QString> QtPrompter::openFile(const FileDialogRequest& request)
{
    // ExistingFile allows a single choice, so the first path is the one chosen.
    const QStringList paths = chooseToOpen(request, QFileDialog::ExistingFile);
    return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

std::optional<QStringList> QtPrompter::openFiles(const FileDialogRequest& request)
{
    const QStringList paths = chooseToOpen(request, QFileDialog::ExistingFiles);
    return paths.isEmpty() ? std::nullopt : std::optional<QStringList>(paths);
}

std::optional<QString> QtPrompter::saveFile(const FileDialogRequest& request)
{
    // Qt's static dialog, so the filter is not switched to greying as in chooseToOpen; an empty
    // path means cancelled.
    const QString path =
        QFileDialog::getSaveFileName(owner(), request.caption, startPath(request), request.filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> QtPrompter::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(owner(), caption, startFolder);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

std::optional<QColor> QtPrompter::chooseColor(const QColor& initial)
{
    // QColorDialog reports a cancel as an invalid colour.
    const QColor color = QColorDialog::getColor(initial, owner());
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

std::optional<FontChoice> QtPrompter::chooseFont(const FontChoice& initial)
{
    // Qt's font dialog has no colour; the colour follows with the colour dialog.
    bool ok = false;
    // Cancelling the font dialog cancels the whole choice, and the colour dialog is never shown.
    const QFont font = QFontDialog::getFont(&ok, initial.font, owner());
    if (!ok)
        return std::nullopt;
    const QColor color = QColorDialog::getColor(initial.color, owner());
    // Cancelling only the colour dialog keeps the new font with the initial colour.
    return FontChoice{font, color.isValid() ? color : initial.color};
}

std::optional<QString> QtPrompter::askText(const QString& caption, const QString& label,
                                           const QString& initial, bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        owner(), caption, label, password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // ok tells a cancel (nullopt) apart from an accepted empty text (an empty string).
    return ok ? std::optional<QString>(text) : std::nullopt;
}
