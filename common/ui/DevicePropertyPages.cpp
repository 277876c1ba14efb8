#include "DevicePropertyPages.h"

#include "DevicePropertyDialog.h"
#include "ThreadHandOff.h"
#include "UnaidedDS.h"

#include <QApplication>
#include <QThread>

DevicePropertyPages::DevicePropertyPages()
{
    UnaidedDS::setPropertyPagePresenter([](CaptureDeviceNode& device) {
        const auto show = [&device] {
            DevicePropertyDialog dialog(device, QApplication::activeWindow());
            dialog.exec();
        };
        // A play worker asks too: the dialog lives on the GUI thread while the worker waits.
        if (QThread::currentThread() == qApp->thread())
            show();
        else
            ThreadHandOff::callAndWait(qApp, show);
    });
}

DevicePropertyPages::~DevicePropertyPages()
{
    UnaidedDS::setPropertyPagePresenter(nullptr);
}
