#pragma once

// While it lives, the capture devices' property pages open as a modal DevicePropertyDialog
// over the active window, on the GUI thread also when another thread asks (which then
// waits until the dialog closes). Made and destroyed on the GUI thread, with a QApplication.
class DevicePropertyPages
{
public:
    DevicePropertyPages();
    ~DevicePropertyPages();

    DevicePropertyPages(const DevicePropertyPages&) = delete;
    DevicePropertyPages& operator=(const DevicePropertyPages&) = delete;
};
