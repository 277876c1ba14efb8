#include "CardWriter.h"

#include "BlockDevice.h"
#include "CardLayout.h"

#include <array>
#include <memory>
#include <new>

CardWriter::CardWriter(BlockDevice& device, const CardVolume& volume) : m_device(device), m_volume(volume) {}

bool CardWriter::inVolume(std::uint64_t volumeSector, std::uint64_t count) const
{
    return volumeSector <= m_volume.sectorCount && count <= m_volume.sectorCount - volumeSector;
}

std::uint64_t CardWriter::byteOffset(std::uint64_t volumeSector) const
{
    return (m_volume.offset + volumeSector) * CardLayout::SectorSize;
}

bool CardWriter::readSectors(std::uint64_t volumeSector, std::uint64_t count, char* data)
{
    if (!inVolume(volumeSector, count))
        return false;
    return m_device.read(byteOffset(volumeSector), data, count * CardLayout::SectorSize);
}

bool CardWriter::writeSectors(std::uint64_t volumeSector, std::uint64_t count, const char* data, Sync sync)
{
    return writeChunks(volumeSector, count, Produce(), sync, data);
}

bool CardWriter::writeProduced(std::uint64_t volumeSector, std::uint64_t count, const Produce& produce,
                               Sync sync)
{
    return writeChunks(volumeSector, count, produce, sync, nullptr);
}

bool CardWriter::writeChunks(std::uint64_t volumeSector, std::uint64_t count, const Produce& produce,
                             Sync sync, const char* data)
{
    if (!m_volume.ok() || !inVolume(volumeSector, count))
        return false;
    bool ok = true;
    std::unique_ptr<char[]> buffer;
    if (!data && count != 0) {
        try {
            buffer.reset(new char[std::min(ChunkSectors, count) * CardLayout::SectorSize]);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::uint64_t done = 0;
    while (ok && done < count) {
        const std::uint64_t chunk = std::min(ChunkSectors, count - done);
        const char* from = data ? data + done * CardLayout::SectorSize : buffer.get();
        if (!data)
            produce(buffer.get(), done, chunk);
        if (!m_device.write(byteOffset(volumeSector + done), from, chunk * CardLayout::SectorSize)) {
            ok = false;
            break;
        }
        done += chunk;
    }
    // The controller expects the zero sector cleared after every write, also a failed one.
    static const std::array<char, CardLayout::SectorSize> zeros{};
    const bool zeroed =
        m_device.write(byteOffset(toVolumeSector(CardLayout::ZeroSector)), zeros.data(), zeros.size());
    const bool flushed = sync == Sync::Later || m_device.flush();
    return ok && zeroed && flushed;
}

bool CardWriter::flush()
{
    return m_device.flush();
}
