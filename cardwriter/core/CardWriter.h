#pragma once

#include "CardVolume.h"
#include "ChunkPipeline.h"

#include <atomic>
#include <cstdint>
#include <functional>

class BlockDevice;

// Writes sectors of a card's volume, addressed by volume sector number (physical
// sector - VolumeOffset). Every call stays inside the volume or fails without writing.
// Does not own the device. Used from the write run's thread only; during writeProduced
// a writer thread of its own uses the device, and is done with it when the call returns.
class CardWriter
{
public:
    static constexpr std::uint64_t ChunkSectors = 102400; // 50 MiB per device call of ready data
    // Data made while it is written goes to the device in chunks of this size, through two
    // buffers that take turns (ChunkPipeline): large enough that the two threads hand over
    // rarely, small enough to cost little memory. Each chunk is handed to the medium as soon
    // as it is written.
    static constexpr std::uint64_t ProducedChunkSectors = 8192; // 4 MiB

    // Whether a write ends in a flush of the device, or leaves it to a later flush().
    enum class Sync
    {
        Now,
        Later
    };

    enum class Result
    {
        Written,
        Failed,
        Cancelled
    };

    CardWriter(BlockDevice& device, const CardVolume& volume);

    bool readSectors(std::uint64_t volumeSector, std::uint64_t count, char* data);
    // Writes `count` sectors in chunks of ChunkSectors, stopping at the first failed chunk,
    // then clears the zero sector and (Sync::Now) flushes. True only when every chunk, the
    // zero sector and the flush succeeded.
    bool writeSectors(std::uint64_t volumeSector, std::uint64_t count, const char* data,
                      Sync sync = Sync::Now);
    // The same for data made chunk by chunk: `produce` fills `out` with the `count` sectors
    // from `first` (counted from volumeSector), on the calling thread, while the chunk
    // before is being written, or returns false when it cannot. Chunks of
    // ProducedChunkSectors are written in order; the first failed one, a chunk that cannot be
    // made (after the ones made before it), or `cancel` seen set, ends the writing. The zero sector is
    // cleared and (Sync::Now) the device flushed however it ended; Written only when all of it, the zero
    // sector and the flush succeeded.
    using Produce = ChunkPipeline::Produce;
    Result writeProduced(std::uint64_t volumeSector, std::uint64_t count, const Produce& produce,
                         Sync sync = Sync::Now, const std::atomic<bool>* cancel = nullptr);
    // Makes every write so far durable on the card.
    bool flush();

    // Volume sector of a physical sector of the card.
    std::uint64_t toVolumeSector(std::uint64_t physicalSector) const
    {
        return physicalSector - m_volume.offset;
    }
    const CardVolume& volume() const { return m_volume; }

private:
    // Clears the zero sector and flushes (Sync::Now); true when both succeeded.
    bool finish(Sync sync);
    bool inVolume(std::uint64_t volumeSector, std::uint64_t count) const;
    std::uint64_t byteOffset(std::uint64_t volumeSector) const;

    BlockDevice& m_device;
    CardVolume m_volume;
    ChunkPipeline m_pipeline;
};
