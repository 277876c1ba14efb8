#pragma once

#include "CaptureDeviceNode.h"

#include <QDialog>

#include <cstdint>
#include <map>

class QWidget;

// The controls of a capture device on one page: a slider with a number for each integer,
// a check box for each switch, a list for each choice and a button for each action.
// Every change goes to the device at once; a value the device refuses is shown as the
// device has it. The device is not owned and must outlive the dialog. GUI thread.
class DevicePropertyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DevicePropertyDialog(CaptureDeviceNode& device, QWidget* parent = nullptr);

    // The editor of a control (named "control-<id>"), for tests; null when there is none.
    QWidget* editorOf(std::uint32_t id) const;

private:
    QWidget* makeEditor(const DeviceControl& control);
    void apply(std::uint32_t id, std::int32_t value);
    void showDeviceValue(std::uint32_t id);

    CaptureDeviceNode& m_device;
    std::map<std::uint32_t, QWidget*> m_editors;
};
