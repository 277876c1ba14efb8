/*
 * Shows the first address, step and chip of the given settings in two line edits and a combo box.
 * accept() checks both numbers and writes all three back only when both pass, then closes. A
 * refused number shows a warning through the Prompter, selects the faulty edit's text and leaves
 * the dialog open, so nothing is stored half-way.
 */
#include "DmxAddressDialog.h"

#include "DialogButtons.h"
#include "Prompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

DmxAddressDialog::DmxAddressDialog(DmxSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("DMX写砋"));
    auto* form = new QFormLayout(this);
    m_firstAddress = new QLineEdit(QString::number(settings.firstAddress), this);
    m_firstAddress->setObjectName(QStringLiteral("firstAddressEdit"));
    m_step = new QLineEdit(QString::number(settings.step), this);
    m_step->setObjectName(QStringLiteral("stepEdit"));
    m_chip = new QComboBox(this);
    m_chip->setObjectName(QStringLiteral("chipCombo"));
    m_chip->addItems(DmxSettings::chipNames());
    // A stored chip index outside the combo's list, such as -1, or 5 with three names, falls back
    // to the first chip.
    const bool known = settings.chipIndex >= 0 && settings.chipIndex < m_chip->count();
    m_chip->setCurrentIndex(known ? settings.chipIndex : 0);
    form->addRow(QStringLiteral("首地址："), m_firstAddress);
    form->addRow(QStringLiteral("步长："), m_step);
    form->addRow(QStringLiteral("IC："), m_chip);
    auto* buttons = okCancelButtons(this);
    form->addRow(buttons);
}

bool DmxAddressDialog::readWholeNumber(QLineEdit* edit, int minimum, int maximum, int& value)
{
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    if (ok && value >= minimum && value <= maximum)
        return true;
    // The full int range stands for no bound, as the step uses it, and gets the plain whole-number
    // message; any narrower range names its bounds, e.g. 1 and 65535.
    const QString text =
        maximum == std::numeric_limits<int>::max() && minimum == std::numeric_limits<int>::min()
            ? QStringLiteral("请输入一个整数。")
            : QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(minimum).arg(maximum);
    Prompter::instance().message(text, windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void DmxAddressDialog::accept()
{
    int first = 0;
    int step = 0;
    // The first address is checked before the step, so when both are wrong only its warning
    // appears.
    if (!readWholeNumber(m_firstAddress, 1, 65535, first) ||
        !readWholeNumber(m_step, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), step))
        return;
    m_settings.firstAddress = first;
    m_settings.step = step;
    m_settings.chipIndex = m_chip->currentIndex();
    QDialog::accept();
}
