#pragma once

#include "CardVolume.h"
#include "ChunkPipeline.h"
#include "WrittenSectors.h"

#include <atomic>
#include <cstdint>
#include <functional>

class BlockDevice;

// Writes sectors of a card's volume, addressed by volume sector number (physical
// sector - VolumeOffset). Every call stays inside the volume or fails without writing.
// When asked to, remembers what it wrote (but the zero sector) as checksums, so that it can be
// read back and checked. Does not own the device. Used from the write run's thread only; during writeProduced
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

    // What a read-back found; a failed one names the written stretch, in volume sectors.
    struct Check
    {
        WrittenSectors::Check check = WrittenSectors::Check::Same;
        std::uint64_t volumeSector = 0;
        std::uint64_t count = 0;
    };

    // Whether the writer keeps a checksum of every write for verify(); that costs a pass over
    // the data written.
    enum class Keep
    {
        Nothing,
        Checksums
    };

    CardWriter(BlockDevice& device, const CardVolume& volume, Keep keep = Keep::Nothing);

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
    // Reads back, from the medium, what this writer wrote over `count` sectors from
    // `volumeSector` and compares it with what was written; call after flush(). Needs
    // Keep::Checksums (else nothing is compared). `cancel`, when given and seen set, ends the
    // reading.
    Check verify(std::uint64_t volumeSector, std::uint64_t count, const std::atomic<bool>* cancel = nullptr);

    // Volume sector of a physical sector of the card.
    std::uint64_t toVolumeSector(std::uint64_t physicalSector) const
    {
        return physicalSector - m_volume.offset;
    }
    const CardVolume& volume() const { return m_volume; }

private:
    // Keeps the checksum of a write at `offset` when asked to.
    void remember(std::uint64_t offset, const char* data, std::uint64_t length);
    // Clears the zero sector and flushes (Sync::Now); true when both succeeded.
    bool finish(Sync sync);
    bool inVolume(std::uint64_t volumeSector, std::uint64_t count) const;
    std::uint64_t byteOffset(std::uint64_t volumeSector) const;

    BlockDevice& m_device;
    CardVolume m_volume;
    ChunkPipeline m_pipeline;
    Keep m_keep;
    WrittenSectors m_written;
};
