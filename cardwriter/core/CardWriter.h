#pragma once

#include "CardVolume.h"

#include <cstdint>
#include <functional>

class BlockDevice;

// Writes sectors of a card's volume, addressed by volume sector number (physical
// sector - VolumeOffset). Every call stays inside the volume or fails without writing.
// Does not own the device. Used from the write run's thread only.
class CardWriter
{
public:
    static constexpr std::uint64_t ChunkSectors = 102400; // 50 MiB per device call

    // Whether a write ends in a flush of the device, or leaves it to a later flush().
    enum class Sync
    {
        Now,
        Later
    };

    CardWriter(BlockDevice& device, const CardVolume& volume);

    bool readSectors(std::uint64_t volumeSector, std::uint64_t count, char* data);
    // Writes `count` sectors in chunks of ChunkSectors, stopping at the first failed chunk,
    // then clears the zero sector and (Sync::Now) flushes. True only when every chunk, the
    // zero sector and the flush succeeded.
    bool writeSectors(std::uint64_t volumeSector, std::uint64_t count, const char* data,
                      Sync sync = Sync::Now);
    // The same for data made chunk by chunk: `produce` fills `out` with the `count` sectors
    // from `first` (counted from volumeSector) just before they are written, into one
    // buffer of a chunk's size reused for every chunk. The device sees the same calls.
    using Produce = std::function<void(char* out, std::uint64_t first, std::uint64_t count)>;
    bool writeProduced(std::uint64_t volumeSector, std::uint64_t count, const Produce& produce,
                       Sync sync = Sync::Now);
    // Makes every write so far durable on the card.
    bool flush();

    // Volume sector of a physical sector of the card.
    std::uint64_t toVolumeSector(std::uint64_t physicalSector) const
    {
        return physicalSector - m_volume.offset;
    }
    const CardVolume& volume() const { return m_volume; }

private:
    // Writes `data`, or (null) what `produce` makes, chunk by chunk.
    bool writeChunks(std::uint64_t volumeSector, std::uint64_t count, const Produce& produce, Sync sync,
                     const char* data);
    bool inVolume(std::uint64_t volumeSector, std::uint64_t count) const;
    std::uint64_t byteOffset(std::uint64_t volumeSector) const;

    BlockDevice& m_device;
    CardVolume m_volume;
};
