/*
 * Asks for the password in a masked line edit. accept() lets the dialog close only when the given
 * check accepts the text; otherwise it shows a message and keeps the prompt open with the typed
 * text still in it.
 */
#include "PasswordDialog.h"

#include "DialogButtons.h"
#include "Prompter.h"
#include "SchedulePassword.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const SchedulePassword& password, QWidget* parent)
    : QDialog(parent), m_password(password)
{
    setWindowTitle(QStringLiteral("密码输入"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入密码:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("passwordEdit"));
    m_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_edit);
    auto* buttons = okCancelButtons(this);
    layout->addWidget(buttons);
}

void PasswordDialog::accept()
{
    // Cancel goes through reject() and closes without any check.
    if (!m_password.accepts(m_edit->text())) {
        Prompter::instance().message(QStringLiteral("密码错误"), windowTitle(), MessageButtons::Ok,
                                     MessageIcon::None);
        return;
    }
    QDialog::accept();
}
