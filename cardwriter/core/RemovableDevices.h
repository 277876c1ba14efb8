#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A removable disk the system reports (a card reader's card, a USB stick).
struct RemovableDevice
{
    QString name;           // kernel name, e.g. "sdb"
    QString devicePath;     // "/dev/sdb": the whole card
    QString volumePath;     // first partition ("/dev/sdb1"), or the whole card when it has none
    std::uint64_t size = 0; // bytes
    QString model;          // vendor and model as the device reports them, may be empty

    // "sdb  7.4 GB  Card Reader", for the drive list.
    QString label() const;
};

// The removable disks with a medium in them, from sysfs (/sys/block/*/removable).
// Folders are parameters so tests can hand in a fixture tree. Any thread.
std::vector<RemovableDevice> listRemovableDevices(const QString& sysBlock = QStringLiteral("/sys/block"),
                                                  const QString& devFolder = QStringLiteral("/dev"));

// True when the block device numbered `major`:`minor` is a whole disk the system
// reports removable; `sysDevBlock` is the kernel's folder of block devices by number.
bool isRemovableDisk(unsigned major, unsigned minor,
                     const QString& sysDevBlock = QStringLiteral("/sys/dev/block"));
