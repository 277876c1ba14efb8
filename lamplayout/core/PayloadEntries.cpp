/*
 * Checks that bytes split into whole length-prefixed payloads before viewing them, so forEach
 * never reads past their end.
 */
#include "PayloadEntries.h"

#include "UdpFrameEncoder.h"

bool PayloadEntries::read(const std::uint8_t* bytes, std::size_t size, PayloadEntries& out)
{
    out = PayloadEntries();
    std::size_t count = 0;
    for (std::size_t at = 0; at < size;) {
        if (size - at < kEntryOverhead) // a length cut in two
            return false;
        const std::size_t length = std::size_t(bytes[at]) | std::size_t(bytes[at + 1]) << 8;
        // A length of 5 with only 3 bytes after it fails the last test.
        if (length == 0 || length > UdpFrameEncoder::kMaxPayload || length > size - at - kEntryOverhead)
            return false;
        at += kEntryOverhead + length;
        ++count;
    }
    out = PayloadEntries(bytes, size, count);
    return true;
}
