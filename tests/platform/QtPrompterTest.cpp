#include "QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses `button` in the message box as soon as it is shown.
void pressWhenShown(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(button)->click();
    });
}

} // namespace

TEST(QtPrompter, MessageBoxButtonsGiveTheirAnswers)
{
    QtPrompter prompter;
    struct
    {
        MessageButtons buttons;
        QMessageBox::StandardButton press;
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, QMessageBox::Cancel, MessageAnswer::Cancel},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNoCancel, QMessageBox::No, MessageAnswer::No},
    };
    for (const auto& c : cases) {
        pressWhenShown(c.press);
        EXPECT_EQ(prompter.message(QStringLiteral("text"), QStringLiteral("caption"), c.buttons,
                                   MessageIcon::Question),
                  c.answer);
    }
}

// A name typed into the open dialog is chosen with the Open button also when the chosen
// filter does not list it; the caller decides what to make of the file.
TEST(QtPrompter, ANameTypedIntoTheOpenDialogIsTakenWhateverTheFilter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"clip.mp4", "photo.png"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QtPrompter prompter;
    FileDialogRequest request;
    request.caption = QStringLiteral("Open");
    request.directory = folder.path();
    request.filter = QStringLiteral("Videos (*.mp4)");
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(buttons, nullptr);
            // The folder's files listed first, as the operator sees them before typing.
            auto* files = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(files, nullptr);
            const QModelIndex shown = files->index(dialog->directory().absolutePath());
            QDeadlineTimer deadline(10000);
            while (files->rowCount(shown) < 1 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_GE(files->rowCount(shown), 1) << "the folder was never listed";
            name->setFocus();
            name->setText(QStringLiteral("photo.png"));
            buttons->button(QDialogButtonBox::Open)->click();
            // A dialog that kept the name to itself is closed, so the test goes on.
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        });
        const QString chosen =
            several ? prompter.openFiles(request).value_or(QStringList()).join(QLatin1Char('|'))
                    : prompter.openFile(request).value_or(QString());
        EXPECT_EQ(chosen.toStdString(), folder.filePath(QStringLiteral("photo.png")).toStdString());
    }
}
