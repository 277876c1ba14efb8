/*
 * Keeps the combo's items as the listed devices followed by the added image files, so an index
 * below the device count picks a device and the rest pick images. A one-second timer compares a
 * fresh list with the stored one by path and size, in order, and rebuilds only on a difference.
 * Every rebuild reselects the first item, or none when the list is empty.
 */
#include "DriveComboBox.h"

#include <QFileInfo>

namespace {

bool sameDevices(const std::vector<RemovableDevice>& a, const std::vector<RemovableDevice>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].devicePath != b[i].devicePath || a[i].size != b[i].size)
            return false;
    }
    return true;
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent)
    : QComboBox(parent), m_lister([] { return listRemovableDevices(); })
{
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &DriveComboBox::checkForChanges);
    m_watch.start();
}

void DriveComboBox::setLister(Lister lister)
{
    m_lister = std::move(lister);
    refresh();
}

void DriveComboBox::refresh()
{
    m_devices = m_lister();
    clear();
    for (const RemovableDevice& device : m_devices)
        addItem(device.label());
    for (const QString& image : m_images)
        addItem(QFileInfo(image).fileName());
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void DriveComboBox::checkForChanges()
{
    // A write run took its target when it started, so rebuilding the list under it is safe.
    if (!sameDevices(m_lister(), m_devices))
        refresh();
}

void DriveComboBox::addImage(const QString& path)
{
    if (!m_images.contains(path))
        m_images.append(path);
    refresh();
    // Example: with two devices and images [a, b], adding b again leaves the image list as it is
    // and selects index 2 + 1 = 3.
    setCurrentIndex(static_cast<int>(m_devices.size()) + m_images.indexOf(path));
}

CardTarget DriveComboBox::selectedTarget() const
{
    const int index = currentIndex();
    CardTarget target;
    if (index < 0)
        return target;
    if (index < static_cast<int>(m_devices.size())) {
        target.path = m_devices[std::size_t(index)].devicePath;
        target.volumePath = m_devices[std::size_t(index)].volumePath;
        return target;
    }
    const int image = index - static_cast<int>(m_devices.size());
    // An index past both lists gives a target with an empty path, which is not valid.
    if (image < m_images.size()) {
        target.path = m_images.at(image);
        target.isImage = true;
    }
    return target;
}
