/*
 * Keeps a CRC32C of each stretch of bytes written to a device, keyed by offset, so that a later
 * read-back can show whether the device still holds them. record replaces every stretch that the
 * new one overlaps. check reads back each recorded stretch that touches a range and compares its
 * checksum, stopping at the first stretch that is cancelled, unreadable or different.
 */
#include "WrittenSectors.h"

#include "BlockDevice.h"
#include "Crc32c.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The first of `stretches` (by offset) that ends after `offset`.
template <typename Stretches>
typename Stretches::const_iterator firstEndingAfter(const Stretches& stretches, std::uint64_t offset)
{
    // lower_bound gives the first stretch starting at or after offset; the one before it may start
    // earlier and still reach past offset.
    auto it = stretches.lower_bound(offset);
    if (it != stretches.begin()) {
        const auto before = std::prev(it);
        if (before->first + before->second.length > offset)
            return before;
    }
    return it;
}

} // namespace

void WrittenSectors::record(std::uint64_t offset, const char* data, std::size_t length)
{
    if (length == 0)
        return;
    const std::uint64_t end = offset + length;
    // Stretches that the new one overlaps no longer say what the card holds.
    auto it = firstEndingAfter(m_stretches, offset);
    // A stretch that is only partly overlapped is erased whole: its checksum covers bytes now
    // replaced. For example, recording 1024..2048 over a stretch at 0..4096 leaves only 1024..2048
    // recorded.
    while (it != m_stretches.end() && it->first < end)
        it = m_stretches.erase(it);
    // The checksum is seeded with 0, the same seed check starts from.
    m_stretches.emplace(offset, Stretch{length, Crc32c::of(0, data, length)});
}

WrittenSectors::Outcome WrittenSectors::check(BlockDevice& device, std::uint64_t from, std::uint64_t length,
                                              const std::atomic<bool>* cancel) const
{
    if (length == 0)
        return {};
    const std::uint64_t to = from + length;
    std::unique_ptr<char[]> buffer;
    // Each stretch is read whole, including any bytes outside from..to.
    for (auto it = firstEndingAfter(m_stretches, from); it != m_stretches.end() && it->first < to; ++it) {
        const std::uint64_t offset = it->first;
        const Stretch& stretch = it->second;
        // The buffer is allocated only once a stretch falls in range; a failed allocation is
        // reported as Unreadable for that stretch instead of throwing.
        if (!buffer) {
            try {
                buffer.reset(new char[ReadPiece]);
            } catch (const std::bad_alloc&) {
                return {Check::Unreadable, offset, stretch.length};
            }
        }
        device.dropCached(offset, stretch.length);
        std::uint32_t crc = 0;
        for (std::uint64_t done = 0; done < stretch.length;) {
            // The flag is polled before each piece, so a cancel waits for at most one ReadPiece
            // read.
            if (cancel && cancel->load(std::memory_order_relaxed))
                return {Check::Cancelled, offset, stretch.length};
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(ReadPiece, stretch.length - done));
            if (!device.read(offset + done, buffer.get(), piece))
                return {Check::Unreadable, offset, stretch.length};
            crc = Crc32c::of(crc, buffer.get(), piece);
            done += piece;
        }
        if (crc != stretch.crc)
            return {Check::Differs, offset, stretch.length};
    }
    return {};
}
