/*
 * Builds the new-project form: a line edit for each canvas dimension, a spin box for the control
 * count, and combo boxes for ports per control and lamp type, all in one form layout with OK and
 * Cancel. OK first runs on_buttonBox_accepted, which copies the widgets' values into the fields
 * the getters return, and only then closes the dialog. Cancel leaves those fields at their header
 * defaults. setLampTypes can replace the lamp list at any time before OK.
 */
#include "NewPorjectDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

NewPorjectDialog::NewPorjectDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新建工程"));
    resize(400, 353);

    m_hEdit = new QLineEdit(QStringLiteral("300"));
    m_hEdit->setObjectName(QStringLiteral("lineEditHDots"));
    m_vEdit = new QLineEdit(QStringLiteral("300"));
    m_vEdit->setObjectName(QStringLiteral("lineEditVDots"));
    m_controlNum = new QSpinBox;
    m_controlNum->setObjectName(QStringLiteral("spinBoxControlNum"));
    // The spin box keeps Qt's default range of 0 to 99, so a count of 0 can be entered.
    m_controlNum->setValue(1);
    m_controlType = new QComboBox;
    m_controlType->setObjectName(QStringLiteral("comboBoxControlType"));
    m_controlType->addItems({QStringLiteral("12 Port"), QStringLiteral("8 Port"), QStringLiteral("4 Port"),
                             QStringLiteral("2 Port"), QStringLiteral("1 Port")});
    m_lampTypes = new QComboBox;
    m_lampTypes->setObjectName(QStringLiteral("comboBoxLampType"));
    m_lampTypes->addItem(QStringLiteral("DMX512"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // Slots run in the order they were connected, so the values are copied before accept() ends
    // exec().
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPorjectDialog::on_buttonBox_accepted);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("水平点数"), m_hEdit);
    form->addRow(QStringLiteral("垂直点数"), m_vEdit);
    form->addRow(QStringLiteral("控制器数量"), m_controlNum);
    form->addRow(QStringLiteral("控制器类型"), m_controlType);
    form->addRow(QStringLiteral("灯具类型"), m_lampTypes);
    form->addRow(buttons);
}

void NewPorjectDialog::setLampTypes(const QStringList& names)
{
    // Returning early keeps the combo box from ending up empty, which would make lampType() an
    // empty string.
    if (names.isEmpty())
        return;
    m_lampTypes->clear();
    m_lampTypes->addItems(names);
}

void NewPorjectDialog::on_buttonBox_accepted()
{
    // Text that is not a number reads as 0, as the operator typed it.
    m_hDots = m_hEdit->text().toUInt();
    m_vDots = m_vEdit->text().toUInt();
    m_controls = m_controlNum->value();
    m_lampType = m_lampTypes->currentText();
    // For example, "8 Port" loses "Port" to become "8 ", and trimming and converting give 8.
    m_portsPerControl = m_controlType->currentText().remove(QStringLiteral("Port")).trimmed().toUInt();
}
