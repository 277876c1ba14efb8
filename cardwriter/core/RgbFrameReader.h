#pragma once

#include "RgbProgram.h"

#include <QString>

#include <cstdint>
#include <memory>

// Reads a plain program's frames from its open file, a batch at a time, each frame only as far
// as its conversion reads it (RgbProgram::sourceBytesPerFrame). The file is read, never mapped:
// a program cut short while it is read (a stick pulled out, the file rewritten in place) is a
// failed read with its reason, not a fault that ends the process. Does not own the
// descriptor; the layout must outlive the reader. One thread.
class RgbFrameReader
{
public:
    // A batch holds about this many bytes, and at least one frame.
    static constexpr std::uint64_t BatchBytes = 4 * 1024 * 1024;

    RgbFrameReader(int descriptor, const RgbProgramLayout& layout);

    // The most frames one read() returns.
    std::uint64_t batchFrames() const { return m_batchFrames; }
    // Bytes from one frame to the next in what read() returns.
    std::uint64_t stride() const { return m_stride; }

    // Frames [first, first + count), count at most batchFrames(), `stride()` bytes apart; valid
    // until the next read. Null when the file no longer holds them or cannot be read (error()
    // says why).
    const std::uint8_t* read(std::uint64_t first, std::uint64_t count);
    // Why the last read failed, without the file's name; empty when none failed.
    QString error() const { return m_error; }

private:
    bool readFully(std::uint8_t* into, std::uint64_t length, std::uint64_t offset, std::uint64_t frame);

    int m_descriptor;
    const RgbProgramLayout& m_layout;
    std::uint64_t m_stride;
    std::uint64_t m_batchFrames;
    std::unique_ptr<std::uint8_t[]> m_batch;
    std::uint64_t m_batchBytes = 0; // what m_batch holds
    QString m_error;
};
