#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

class BlockDevice;

// What was written to a card, stretch by stretch, kept as a CRC-32C of each stretch, so that
// it can be read back from the medium and compared once the writes are flushed. A later write
// over part of a stretch replaces the whole of it. Offsets and lengths are the device's bytes.
// Not thread-safe: one thread at a time records or checks.
class WrittenSectors
{
public:
    enum class Check
    {
        Same,       // every stretch read back as it was written
        Differs,    // a stretch reads back other bytes: the medium did not keep them
        Unreadable, // a stretch could not be read back
        Cancelled,  // the cancel flag was seen set before all was read
    };

    struct Outcome
    {
        Check check = Check::Same;
        std::uint64_t offset = 0; // the stretch that failed, when one did
        std::uint64_t length = 0;
    };

    // Bytes read back at a time.
    static constexpr std::size_t ReadPiece = 4u * 1024 * 1024;

    // Records `length` bytes written at `offset`.
    void record(std::uint64_t offset, const char* data, std::size_t length);
    // Reads back, whole, every recorded stretch that overlaps [from, from + length), in order
    // of offset, and compares it with what was written. Each stretch's cached copy is dropped
    // first, so that it is read from the medium (call after the device was flushed).
    Outcome check(BlockDevice& device, std::uint64_t from, std::uint64_t length,
                  const std::atomic<bool>* cancel = nullptr) const;

private:
    struct Stretch
    {
        std::uint64_t length = 0;
        std::uint32_t crc = 0;
    };

    std::map<std::uint64_t, Stretch> m_stretches; // by offset; they never overlap
};
