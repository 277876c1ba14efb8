#include "RgbFrameReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

RgbFrameReader::RgbFrameReader(int descriptor, const RgbProgramLayout& layout)
    : m_descriptor(descriptor), m_layout(layout), m_stride(RgbProgram::sourceBytesPerFrame(layout)),
      m_batchFrames(std::max<std::uint64_t>(1, BatchBytes / std::max<std::uint64_t>(1, m_stride)))
{
    // The frames are read front to back once: the system may read ahead.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
}

const std::uint8_t* RgbFrameReader::read(std::uint64_t first, std::uint64_t count)
{
    count = std::min(count, m_batchFrames);
    // The batch's memory only grows, and is not cleared: the reads fill what is returned. A
    // frame read alone between whole batches (one that a chunk's edge cuts) keeps it, so the
    // next batch neither allocates nor clears it again.
    if (count * m_stride > m_batchBytes) {
        m_batch.reset();
        m_batchBytes = 0;
        try {
            m_batch.reset(new std::uint8_t[std::size_t(count * m_stride)]);
        } catch (const std::bad_alloc&) {
            m_error =
                QStringLiteral("cannot be read: no memory for %1 bytes of its frames").arg(count * m_stride);
            return nullptr;
        }
        m_batchBytes = count * m_stride;
    }
    const std::uint64_t frameBytes = m_layout.frameBytes();
    const std::uint64_t at = m_layout.frameOffset + first * frameBytes;
    // Whole frames lie one after the other in the file; parts of frames are read one by one.
    if (m_stride == frameBytes)
        return readFully(m_batch.get(), count * m_stride, at, first) ? m_batch.get() : nullptr;
    for (std::uint64_t f = 0; f < count; ++f) {
        if (!readFully(m_batch.get() + f * m_stride, m_stride, at + f * frameBytes, first + f))
            return nullptr;
    }
    return m_batch.get();
}

bool RgbFrameReader::readFully(std::uint8_t* into, std::uint64_t length, std::uint64_t offset,
                               std::uint64_t frame)
{
    for (std::uint64_t done = 0; done < length;) {
        const ssize_t got =
            ::pread(m_descriptor, into + done, std::size_t(length - done), off_t(offset + done));
        if (got > 0) {
            done += std::uint64_t(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        const std::uint64_t lost = frame + done / std::max<std::uint64_t>(1, m_layout.frameBytes());
        m_error =
            got == 0 ? QStringLiteral("was cut short while the card was written: its frame %1 of %2 "
                                      "is no longer there")
                           .arg(lost + 1)
                           .arg(m_layout.frameCount)
                     : QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
