/*
 * Builds a modal settings dialog with three check boxes stacked above OK and Cancel. Each setter
 * and getter pair writes or reads the checked state of one box directly, so the dialog keeps no
 * copy of the values. A caller sets the values before running the dialog and reads them back
 * afterwards. The getters report the boxes whatever the dialog's result, so the caller decides
 * from that result whether to use them.
 */
#include "SoftwareSettingDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// The box is created without a parent. Adding it to the layout reparents it to the dialog, which
// then owns it. The object name lets code that looks the box up by name find it.
QCheckBox* addCheckBox(QVBoxLayout* layout, const char* objectName, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(objectName));
    layout->addWidget(box);
    return box;
}

} // namespace

SoftwareSettingDialog::SoftwareSettingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("软件设置"));
    setModal(true);
    resize(603, 331);
    // Passing this installs the layout on the dialog. The boxes appear top to bottom in the order
    // they are added.
    auto* layout = new QVBoxLayout(this);
    // A bound object name, spelt so.
    m_showCursorPos =
        addCheckBox(layout, "checkBoxShowCusorPos", QStringLiteral("显示当前鼠标点位置信息(状态栏显示)"));
    m_flashCurrentDot = addCheckBox(layout, "checkBoxFlashCurDot",
                                    QStringLiteral("联机在线布点时，不闪烁，显示当前点(默认闪烁下一点)"));
    m_sendOneControlData =
        addCheckBox(layout, "checkBoxSendOneControlData", QStringLiteral("单台在线布点模式(适用于一体机)"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    // OK ends the dialog with Accepted and Cancel ends it with Rejected. Neither one resets the
    // boxes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A plain pass-through: nothing in this file is connected to the box's toggled signal.
void SoftwareSettingDialog::setShowCursorPos(bool on)
{
    m_showCursorPos->setChecked(on);
}
bool SoftwareSettingDialog::showCursorPos() const
{
    return m_showCursorPos->isChecked();
}
void SoftwareSettingDialog::setFlashCurrentDot(bool on)
{
    m_flashCurrentDot->setChecked(on);
}
bool SoftwareSettingDialog::flashCurrentDot() const
{
    return m_flashCurrentDot->isChecked();
}
void SoftwareSettingDialog::setSendOneControlData(bool on)
{
    m_sendOneControlData->setChecked(on);
}
bool SoftwareSettingDialog::sendOneControlData() const
{
    return m_sendOneControlData->isChecked();
}
