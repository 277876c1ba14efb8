#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Byte-addressed access to a whole card: a removable device, an image file, or a
// recording fake in tests. Offsets are 64-bit, so every position of a card is reached
// exactly or the call fails; a call never lands anywhere else. Used from one thread at a time.
class BlockDevice
{
public:
    virtual ~BlockDevice() = default;

    // Size of the card in bytes.
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes at `offset`; false on any error or short read.
    virtual bool read(std::uint64_t offset, char* data, std::size_t length) = 0;
    // Writes exactly `length` bytes at `offset` (one call); false on any error or short write.
    virtual bool write(std::uint64_t offset, const char* data, std::size_t length) = 0;
    // Pushes written data to the medium; false when that fails.
    virtual bool flush() = 0;
    // Starts pushing the written bytes at [offset, offset + length) to the medium without
    // waiting for them; flush() still decides whether they arrived. Does nothing by default.
    virtual void startFlush(std::uint64_t /*offset*/, std::size_t /*length*/) {}
    // Drops the system's cached copy of the flushed bytes at [offset, offset + length), so that
    // the next read of them comes from the medium. Does nothing by default.
    virtual void dropCached(std::uint64_t /*offset*/, std::size_t /*length*/) {}
    // Text of the last error, for logs.
    virtual QString errorString() const = 0;
};
