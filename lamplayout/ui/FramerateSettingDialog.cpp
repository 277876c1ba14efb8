/*
 * Builds the modal network settings dialog in code. Combo-box signals keep m_adapterIndex and
 * m_deviceType in step with the user's choices. Device type 1 enables the probe button and shows
 * its warning. The probe runs through an injected DeviceChecker whose answer may arrive after the
 * dialog has gone, which is guarded by a QPointer.
 */
#include "FramerateSettingDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Creates a label, places it in the grid and returns it for later text changes.
QLabel* addLabel(QGridLayout* grid, const QString& text, int row, int column)
{
    auto* label = new QLabel(text);
    grid->addWidget(label, row, column);
    return label;
}

} // namespace

FramerateSettingDialog::FramerateSettingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("网络设置"));
    setModal(true);
    resize(335, 318);

    auto* grid = new QGridLayout(this);
    addLabel(grid, QStringLiteral("网络发送帧率:"), 0, 0);
    m_frameRate = new QComboBox;
    m_frameRate->setObjectName(QStringLiteral("comboBoxFrameRate"));
    // Item i holds the rate i+1, so frame rates map to indexes by subtracting one. For example, 25
    // fps is index 24.
    for (int fps = 1; fps <= 50; ++fps)
        m_frameRate->addItem(QString::number(fps));
    grid->addWidget(m_frameRate, 0, 1);
    addLabel(grid, QStringLiteral("帧/秒"), 0, 2);

    addLabel(grid, QStringLiteral("IP:"), 1, 0);
    m_adapters = new QComboBox;
    m_adapters->setObjectName(QStringLiteral("comboBoxIP"));
    grid->addWidget(m_adapters, 1, 1, 1, 2);

    addLabel(grid, QStringLiteral("接收设备类型:"), 2, 0);
    m_deviceTypes = new QComboBox;
    m_deviceTypes->setObjectName(QStringLiteral("comboBoxDeviceType"));
    m_deviceTypes->addItem(QStringLiteral("WIFI调试盒"));
    m_deviceTypes->addItem(QStringLiteral("联机分控器"));
    grid->addWidget(m_deviceTypes, 2, 1, 1, 2);

    m_check = new QPushButton(QStringLiteral("设备检测"));
    m_check->setObjectName(QStringLiteral("pushButtonCheckDevices"));
    // The probe stays disabled until device type 1 is selected.
    m_check->setEnabled(false);
    grid->addWidget(m_check, 3, 0);
    m_status = addLabel(grid, QStringLiteral("未知"), 3, 1);
    m_status->setObjectName(QStringLiteral("label_device_status"));

    m_tips = addLabel(grid, QString(), 4, 0);
    m_tips->setObjectName(QStringLiteral("label_Tips"));
    // The tips label is placed again here, spanning all three columns, so long warnings have room.
    grid->addWidget(m_tips, 4, 0, 1, 3);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 5, 0, 1, 3);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_adapters, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FramerateSettingDialog::on_comboBoxIP_currentIndexChanged);
    connect(m_deviceTypes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FramerateSettingDialog::on_comboBoxDeviceType_currentIndexChanged);
    connect(m_check, &QPushButton::clicked, this, &FramerateSettingDialog::on_pushButtonCheckDevices_clicked);
}

void FramerateSettingDialog::setFrameRate(int fps)
{
    // A rate outside 1 to 50, such as 0 or 51, leaves the current choice unchanged.
    if (fps >= 1 && fps <= m_frameRate->count())
        m_frameRate->setCurrentIndex(fps - 1);
}

int FramerateSettingDialog::frameRate() const
{
    // The returned rate is currentIndex plus one, which matches how the items were filled.
    return m_frameRate->currentIndex() + 1;
}

void FramerateSettingDialog::setAdapterList(const QStringList& adapters)
{
    m_adapters->clear();
    m_adapterIndex = -1;
    m_adapters->addItems(adapters); // the first item becomes current and is stored
}

void FramerateSettingDialog::setAdapterIndex(int index)
{
    // A valid index is shown and stored.
    if (index >= 0 && index < m_adapters->count()) {
        m_adapters->setCurrentIndex(index);
        m_adapterIndex = index;
    } else {
        // None chosen yet: none is shown as chosen, so accepting does not choose one.
        m_adapters->setCurrentIndex(-1);
        m_adapterIndex = -1;
    }
}

void FramerateSettingDialog::setDeviceType(int type)
{
    // An out-of-range type is ignored, and the stored type stays as it was.
    if (type < 0 || type >= m_deviceTypes->count())
        return;
    m_deviceTypes->setCurrentIndex(type);
    m_deviceType = type;
    // If the index really changes, the connected slot also runs showDeviceType. This branch covers
    // the case where the index was already current and no signal comes.
    if (type == 1)
        m_check->setEnabled(true);
    else
        m_status->clear();
}

void FramerateSettingDialog::on_comboBoxIP_currentIndexChanged(int index)
{
    // The index may be -1 when the list is cleared or nothing is chosen.
    m_adapterIndex = index;
}

void FramerateSettingDialog::on_comboBoxDeviceType_currentIndexChanged(int index)
{
    m_deviceType = index;
    showDeviceType(index);
}

void FramerateSettingDialog::showDeviceType(int type)
{
    // Type 1 is the online sub-controller. Any other type disables the probe and clears the
    // warning and the last result.
    if (type == 1) {
        m_check->setEnabled(true);
        m_tips->setText(
            QStringLiteral("使用联机分控调试,请将Corvane演播软件关闭\n或到发送管理停止发送数据!"));
    } else {
        m_check->setEnabled(false);
        m_tips->clear();
        m_status->clear();
    }
}

void FramerateSettingDialog::on_pushButtonCheckDevices_clicked()
{
    // With no checker installed, the status shows "未连接" at once and nothing is probed.
    if (!m_checker) {
        m_status->setText(QStringLiteral("未连接"));
        return;
    }
    // The answer comes later; the button waits for it so that checks do not overlap.
    m_check->setEnabled(false);
    const QPointer<FramerateSettingDialog> self(this);
    // The callback holds only a QPointer, so an answer that arrives after the dialog is deleted is
    // dropped.
    m_checker(m_deviceType, m_adapterIndex, [self](bool found) {
        if (!self)
            return;
        self->m_status->setText(found ? QStringLiteral("已连接") : QStringLiteral("未连接"));
        // The button comes back only if type 1 is still selected when the answer arrives.
        self->m_check->setEnabled(self->m_deviceType == 1);
    });
}
