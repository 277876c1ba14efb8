#include "QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
