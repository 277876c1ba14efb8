#pragma once

#include <QString>

#include <cstdint>

class BlockDevice;

// Where the FAT32 volume lies on a card, as checked before anything is written.
// A card has a partition table whose first entry is a FAT32 partition, or (a card
// formatted without a table) a FAT32 boot sector in its first sector. The boot
// sector's hidden-sector count must name the volume's own first sector, since the
// controller's sectors are placed by it.
struct CardVolume
{
    enum class Status
    {
        Ok,
        Unreadable,     // the first sector or the boot sector cannot be read
        NoPartition,    // no partition table or FAT32 partition entry
        NotFat32,       // the volume's boot sector is not a FAT32 boot sector
        OffsetMismatch, // hidden sectors differ from where the volume starts
        VolumeTooLate,  // the volume starts at or past the zero sector: no room below the header
        VolumeTooSmall, // the volume ends before the tool's sectors
    };

    Status status = Status::Unreadable;
    std::uint32_t offset = 0;      // VolumeOffset: sectors before the volume
    std::uint64_t sectorCount = 0; // sectors of the volume

    bool ok() const { return status == Status::Ok; }

    // Reads and checks the layout of `device`. Reads only.
    static CardVolume inspect(BlockDevice& device);
    static QString describe(Status status);
};
