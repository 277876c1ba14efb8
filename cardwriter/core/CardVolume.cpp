/*
 * Locates and checks a card's FAT32 volume from its first sector, reading at most one more sector.
 * inspect accepts either a FAT32 boot sector at sector 0 or a partition table whose first entry is
 * a FAT32 partition. It then checks the volume's boot sector, that its hidden-sector count equals
 * the partition start, and that the volume covers the tool's fixed sectors from the zero sector up
 * to the first data sector. The first failed check sets the status, which describe turns into the
 * operator's message; a failed read leaves Unreadable.
 */
#include "CardVolume.h"

#include "BlockDevice.h"
#include "CardLayout.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

using Sector = std::array<char, CardLayout::SectorSize>;

std::uint16_t sectorLe16(const Sector& s, int at)
{
    return qFromLittleEndian<quint16>(s.data() + at);
}
std::uint32_t sectorLe32(const Sector& s, int at)
{
    return qFromLittleEndian<quint32>(s.data() + at);
}

bool hasSignature(const Sector& s)
{
    // Bytes 0x55, 0xAA at the end of the sector mark both a boot sector and a partition table.
    return static_cast<std::uint8_t>(s[510]) == 0x55 && static_cast<std::uint8_t>(s[511]) == 0xAA;
}

bool isFat32BootSector(const Sector& s)
{
    const auto jump = static_cast<std::uint8_t>(s[0]);
    if (!hasSignature(s) || (jump != 0xEB && jump != 0xE9))
        return false;
    const std::uint16_t bytesPerSector = sectorLe16(s, 11);
    const auto sectorsPerCluster = static_cast<std::uint8_t>(s[13]);
    // Sectors per cluster must be a nonzero power of two: 8 passes, 6 fails because 6 & 5 is 4.
    const bool powerOfTwo = sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
    // FAT32: no 16-bit FAT size and no fixed root directory, a 32-bit FAT size instead.
    return bytesPerSector == CardLayout::SectorSize && powerOfTwo && sectorLe16(s, 17) == 0 &&
           sectorLe16(s, 22) == 0 && sectorLe32(s, 36) != 0 && std::memcmp(s.data() + 82, "FAT32   ", 8) == 0;
}

std::uint64_t volumeSectors(const Sector& boot)
{
    const std::uint16_t small = sectorLe16(boot, 19);
    // The 16-bit total at byte 19 is used when nonzero, else the 32-bit total at byte 32.
    return small != 0 ? small : sectorLe32(boot, 32);
}

} // namespace

CardVolume CardVolume::inspect(BlockDevice& device)
{
    CardVolume volume;
    const std::uint64_t deviceSectors = device.size() / CardLayout::SectorSize;
    Sector first{};
    if (!device.read(0, first.data(), first.size()))
        return volume;

    std::uint64_t start = 0;
    // Without a partition table the volume may span the whole device.
    std::uint64_t partitionSectors = deviceSectors;
    if (!isFat32BootSector(first)) {
        if (!hasSignature(first)) {
            volume.status = Status::NoPartition;
            return volume;
        }
        // First partition entry at 446: type at 4, first sector at 8, sector count at 12.
        const auto type = static_cast<std::uint8_t>(first[446 + 4]);
        start = sectorLe32(first, 446 + 8);
        partitionSectors = sectorLe32(first, 446 + 12);
        const bool fat32Type = type == 0x0B || type == 0x0C;
        // The partition must be type 0x0B or 0x0C, start past sector 0, be nonempty and end within
        // the device.
        if (!fat32Type || start == 0 || partitionSectors == 0 || start + partitionSectors > deviceSectors) {
            volume.status = Status::NoPartition;
            return volume;
        }
    }

    Sector boot{};
    // With no table the first sector already read is the boot sector, so only a partitioned card
    // needs a second read; a failed read keeps the Unreadable status.
    if (start != 0 && !device.read(start * CardLayout::SectorSize, boot.data(), boot.size()))
        return volume;
    if (start == 0)
        boot = first;
    if (!isFat32BootSector(boot)) {
        volume.status = Status::NotFat32;
        return volume;
    }
    const std::uint32_t hidden = sectorLe32(boot, 28);
    // For a card without a table this requires a hidden count of 0.
    if (hidden != start) {
        volume.status = Status::OffsetMismatch;
        return volume;
    }
    volume.offset = hidden;
    // The smaller of the boot sector's count and the partition's count bounds every later write.
    volume.sectorCount = std::min(volumeSectors(boot), partitionSectors);
    // The zero sector must lie inside the volume, past its boot sector, which it would clear.
    if (hidden >= CardLayout::ZeroSector) {
        volume.status = Status::VolumeTooLate;
        return volume;
    }
    // The volume must reach the first data sector: starting at sector 2048, it needs at least
    // 20017 - 2048 = 17969 sectors.
    if (volume.sectorCount + hidden < CardLayout::FirstDataSector) {
        volume.status = Status::VolumeTooSmall;
        return volume;
    }
    volume.status = Status::Ok;
    return volume;
}

QString CardVolume::describe(Status status)
{
    // Each status maps to its operator message; Ok gives an empty string.
    switch (status) {
    case Status::Ok:
        return {};
    case Status::Unreadable:
        return QStringLiteral("所选分区不存在!");
    case Status::NoPartition:
        return QStringLiteral("存储卡没有FAT32分区，未写入任何数据");
    case Status::NotFat32:
        return QStringLiteral("存储卡分区不是FAT32格式，未写入任何数据");
    case Status::OffsetMismatch:
        return QStringLiteral("存储卡分区表与引导扇区不一致，未写入任何数据");
    case Status::VolumeTooLate:
        return QStringLiteral("存储卡分区起始位置过大，无法写入");
    case Status::VolumeTooSmall:
        return QStringLiteral("存储卡容量不足，无法写入");
    }
    return {};
}
