#include "DevicePropertyPages.h"

#include "DevicePropertyDialog.h"
#include "UnaidedDS.h"

#include <QApplication>

DevicePropertyPages::DevicePropertyPages()
{
    UnaidedDS::setPropertyPagePresenter([](CaptureDeviceNode& device) {
        DevicePropertyDialog dialog(device, QApplication::activeWindow());
        dialog.exec();
    });
}

DevicePropertyPages::~DevicePropertyPages()
{
    UnaidedDS::setPropertyPagePresenter(nullptr);
}
