/*
 * Lays out a masked code field and OK and Cancel at fixed positions. On OK it compares the digest
 * of the typed text with the digest given at construction. The check slot is connected before
 * accept(), so m_text and m_accepted are set by the time exec() returns. A wrong code shows the
 * prompter's box and still closes, leaving accepted() false.
 */
#include "PasswordDlg.h"

#include "PelmarkConfig.h"
#include "PelmarkPrompter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

PasswordDlg::PasswordDlg(QWidget* parent, PelmarkPrompter* prompter, const QByteArray& codeDigest)
    : QDialog(parent), m_prompter(prompter), m_codeDigest(codeDigest)
{
    setWindowTitle(QStringLiteral("Dialog"));
    resize(357, 139);
    auto* label = new QLabel(QStringLiteral("请输入密码:"), this);
    label->setGeometry(50, 40, 71, 16);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setGeometry(140, 40, 113, 20);
    m_lineEdit->setEchoMode(QLineEdit::Password);
    m_lineEdit->setFocus();
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setGeometry(0, 80, 341, 32);
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDlg::on_buttonBox_accepted);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PasswordDlg::on_buttonBox_accepted()
{
    // The entry is kept whether it is right or wrong.
    m_text = m_lineEdit->text();
    // Only the code's digest is kept; the code as entered is compared through its own.
    if (PelmarkConfig::codeDigest(m_text) != m_codeDigest)
        m_prompter->information(this, QStringLiteral("提示"), QStringLiteral("密码错误!"), QString());
    else
        m_accepted = true;
}
