#include "RemovableDevices.h"

#include <QDir>
#include <QFile>

namespace {

QString readLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine(256)).trimmed();
}

// The device's first partition, by its partition number in sysfs.
QString firstPartition(const QDir& device)
{
    QString first;
    int lowest = 0;
    for (const QString& entry : device.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int number = readLine(device.filePath(entry + QStringLiteral("/partition"))).toInt(&ok);
        if (ok && number > 0 && (lowest == 0 || number < lowest)) {
            lowest = number;
            first = entry;
        }
    }
    return first;
}

} // namespace

QString RemovableDevice::label() const
{
    const double gigabytes = double(size) / 1e9;
    QString text = QStringLiteral("%1  %2 GB").arg(name).arg(gigabytes, 0, 'f', 1);
    if (!model.isEmpty())
        text += QStringLiteral("  ") + model;
    return text;
}

std::vector<RemovableDevice> listRemovableDevices(const QString& sysBlock, const QString& devFolder)
{
    std::vector<RemovableDevice> devices;
    const QDir root(sysBlock);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir device(root.filePath(name));
        if (readLine(device.filePath(QStringLiteral("removable"))) != QLatin1String("1"))
            continue;
        bool ok = false;
        const quint64 sectors = readLine(device.filePath(QStringLiteral("size"))).toULongLong(&ok);
        if (!ok || sectors == 0) // an empty card reader
            continue;
        RemovableDevice d;
        d.name = name;
        d.devicePath = devFolder + QLatin1Char('/') + name;
        const QString partition = firstPartition(device);
        d.volumePath = partition.isEmpty() ? d.devicePath : devFolder + QLatin1Char('/') + partition;
        d.size = sectors * 512; // sysfs counts 512-byte units whatever the medium's sector size
        d.model = (readLine(device.filePath(QStringLiteral("device/vendor"))) + QLatin1Char(' ') +
                   readLine(device.filePath(QStringLiteral("device/model"))))
                      .trimmed();
        devices.push_back(d);
    }
    return devices;
}

bool isRemovableDisk(unsigned major, unsigned minor, const QString& sysDevBlock)
{
    // The kernel's folder of the disk with this number; a partition has no "removable" of
    // its own, and a card is always written whole.
    return readLine(QStringLiteral("%1/%2:%3/removable").arg(sysDevBlock).arg(major).arg(minor)) ==
           QLatin1String("1");
}
