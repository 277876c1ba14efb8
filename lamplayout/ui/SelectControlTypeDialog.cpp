/*
 * Offers five port counts in a combo box. On OK it turns the chosen item into a number before the
 * dialog closes. The slot is connected ahead of accept(), so portsPerControl() is set by the time
 * exec() returns, and Cancel leaves it at 0.
 */
#include "SelectControlTypeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

selectControlTypeDialog::selectControlTypeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择控制器类型"));
    resize(299, 238);
    m_controlType = new QComboBox;
    m_controlType->setObjectName(QStringLiteral("comboBoxControlType"));
    m_controlType->addItems({QStringLiteral("12 Port"), QStringLiteral("8 Port"), QStringLiteral("4 Port"),
                             QStringLiteral("2 Port"), QStringLiteral("1 Port")});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &selectControlTypeDialog::on_buttonBox_accepted);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("控制器类型:"), m_controlType);
    form->addRow(buttons);
}

void selectControlTypeDialog::on_buttonBox_accepted()
{
    // "12 Port" loses "Port" and is trimmed to "12", which converts to 12.
    m_ports = m_controlType->currentText().remove(QStringLiteral("Port")).trimmed().toUInt();
}
