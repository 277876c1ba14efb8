#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// The network settings dialog: frame rate, adapter and receiving device type, and the probe of
// the online sub-controller. GUI thread only; the widgets are its Qt children.
class FramerateSettingDialog : public QDialog
{
    Q_OBJECT

public:
    // Probes the device of `deviceType` on adapter `adapterIndex` and calls `done` on the GUI
    // thread with true when it answered (at once or later, from the event loop).
    using DeviceChecker =
        std::function<void(int deviceType, int adapterIndex, std::function<void(bool found)> done)>;

    explicit FramerateSettingDialog(QWidget* parent = nullptr);

    void setFrameRate(int fps);
    int frameRate() const;
    void setAdapterList(const QStringList& adapters);
    void setAdapterIndex(int index);
    // -1 while no adapter is listed.
    int adapterIndex() const { return m_adapterIndex; }
    void setDeviceType(int type);
    int deviceType() const { return m_deviceType; }
    void setDeviceChecker(DeviceChecker checker) { m_checker = std::move(checker); }

private slots:
    void on_comboBoxIP_currentIndexChanged(int index);
    void on_comboBoxDeviceType_currentIndexChanged(int index);
    void on_pushButtonCheckDevices_clicked();

private:
    void showDeviceType(int type);

    QComboBox* m_frameRate = nullptr;
    QComboBox* m_adapters = nullptr;
    QComboBox* m_deviceTypes = nullptr;
    QPushButton* m_check = nullptr;
    QLabel* m_tips = nullptr;
    QLabel* m_status = nullptr;
    QDialogButtonBox* m_buttons = nullptr;

    int m_adapterIndex = -1;
    int m_deviceType = 0;
    DeviceChecker m_checker;
};
