/*
 * Translates volume sector numbers into device byte offsets and writes ready or produced data
 * there, ending each accepted write with the zero-sector clear in finish. writeSectors calls the
 * device in chunks; writeProduced hands produce and a write callback to the pipeline, which writes
 * each chunk while the next is made. With Keep::Checksums every successful data write is recorded,
 * and verify compares those records with what the device returns.
 */
#include "CardWriter.h"

#include "BlockDevice.h"
#include "CardLayout.h"

#include <algorithm>
#include <array>

CardWriter::CardWriter(BlockDevice& device, const CardVolume& volume, Keep keep)
    : m_device(device), m_volume(volume), m_pipeline(ProducedChunkSectors, CardLayout::SectorSize),
      m_keep(keep)
{
}

void CardWriter::remember(std::uint64_t offset, const char* data, std::uint64_t length)
{
    if (m_keep == Keep::Checksums)
        m_written.record(offset, data, length);
}

bool CardWriter::inVolume(std::uint64_t volumeSector, std::uint64_t count) const
{
    // Written as a subtraction so that a huge count cannot overflow: with 1000 sectors, 10 from
    // sector 990 fit, 11 do not.
    return volumeSector <= m_volume.sectorCount && count <= m_volume.sectorCount - volumeSector;
}

std::uint64_t CardWriter::byteOffset(std::uint64_t volumeSector) const
{
    // Volume sector 0 is physical sector m_volume.offset: with offset 2048, volume sector 5 starts
    // at byte 2053*512.
    return (m_volume.offset + volumeSector) * CardLayout::SectorSize;
}

bool CardWriter::readSectors(std::uint64_t volumeSector, std::uint64_t count, char* data)
{
    if (!inVolume(volumeSector, count))
        return false;
    // Reading does not require an Ok volume, only the range check.
    return m_device.read(byteOffset(volumeSector), data, count * CardLayout::SectorSize);
}

bool CardWriter::writeSectors(std::uint64_t volumeSector, std::uint64_t count, const char* data, Sync sync)
{
    // Refused calls return before finish, so the zero sector is not touched.
    if (!m_volume.ok() || !inVolume(volumeSector, count))
        return false;
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < count;) {
        const std::uint64_t chunk = std::min(ChunkSectors, count - done);
        const std::uint64_t offset = byteOffset(volumeSector + done);
        const char* from = data + done * CardLayout::SectorSize;
        ok = m_device.write(offset, from, chunk * CardLayout::SectorSize);
        if (ok)
            remember(offset, from, chunk * CardLayout::SectorSize);
        // A 250000-sector write makes device calls of 102400, 102400 and 45600 sectors.
        done += chunk;
    }
    // Runs after a failed chunk too.
    const bool finished = finish(sync);
    return ok && finished;
}

CardWriter::Result CardWriter::writeProduced(std::uint64_t volumeSector, std::uint64_t count,
                                             const Produce& produce, Sync sync,
                                             const std::atomic<bool>* cancel)
{
    if (!m_volume.ok() || !inVolume(volumeSector, count))
        return Result::Failed;
    // `first` counts from volumeSector, so the callback adds it back before converting to a byte
    // offset.
    const auto write = [this, volumeSector](std::uint64_t first, const char* data, std::uint64_t sectors) {
        const std::uint64_t offset = byteOffset(volumeSector + first);
        if (!m_device.write(offset, data, sectors * CardLayout::SectorSize))
            return false;
        // The medium takes this chunk while the next is made and written.
        m_device.startFlush(offset, sectors * CardLayout::SectorSize);
        remember(offset, data, sectors * CardLayout::SectorSize);
        return true;
    };
    const ChunkPipeline::Outcome outcome = m_pipeline.run(count, produce, write, cancel);
    const bool finished = finish(sync);
    // Cancellation is reported as Cancelled even when the zero sector or the flush failed.
    if (outcome == ChunkPipeline::Outcome::Cancelled)
        return Result::Cancelled;
    return outcome == ChunkPipeline::Outcome::Written && finished ? Result::Written : Result::Failed;
}

bool CardWriter::finish(Sync sync)
{
    // The controller expects the zero sector cleared after every write, also a failed or
    // cancelled one.
    static const std::array<char, CardLayout::SectorSize> zeros{};
    // The zero sector is written without remember, so verify never covers it.
    const bool zeroed =
        m_device.write(byteOffset(toVolumeSector(CardLayout::ZeroSector)), zeros.data(), zeros.size());
    // Sync::Later skips the flush and counts as success.
    const bool flushed = sync == Sync::Later || m_device.flush();
    return zeroed && flushed;
}

bool CardWriter::flush()
{
    return m_device.flush();
}

CardWriter::Check CardWriter::verify(std::uint64_t volumeSector, std::uint64_t count,
                                     const std::atomic<bool>* cancel)
{
    if (!inVolume(volumeSector, count))
        return {WrittenSectors::Check::Unreadable, volumeSector, count};
    const WrittenSectors::Outcome outcome =
        m_written.check(m_device, byteOffset(volumeSector), count * CardLayout::SectorSize, cancel);
    // The failing stretch comes back in device bytes; it is turned into volume sectors, with a
    // start before the volume clamped to 0.
    const std::uint64_t first = outcome.offset / CardLayout::SectorSize;
    return {outcome.check, first >= m_volume.offset ? first - m_volume.offset : 0,
            outcome.length / CardLayout::SectorSize};
}
