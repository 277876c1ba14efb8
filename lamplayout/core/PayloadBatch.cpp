#include "PayloadBatch.h"

#include "UdpFrameEncoder.h"

void PayloadBatch::clear()
{
    m_bytes.clear();
    m_count = 0;
}

bool PayloadBatch::append(const std::uint8_t* payload, std::size_t length)
{
    if (length == 0 || length > UdpFrameEncoder::kMaxPayload)
        return false;
    m_bytes.push_back(std::uint8_t(length & 0xff));
    m_bytes.push_back(std::uint8_t(length >> 8));
    m_bytes.insert(m_bytes.end(), payload, payload + length);
    ++m_count;
    return true;
}

bool PayloadBatch::assign(const std::uint8_t* entries, std::size_t size)
{
    clear();
    std::size_t count = 0;
    for (std::size_t at = 0; at < size;) {
        if (size - at < kEntryOverhead) // a length cut in two
            return false;
        const std::size_t length = std::size_t(entries[at]) | std::size_t(entries[at + 1]) << 8;
        if (length == 0 || length > UdpFrameEncoder::kMaxPayload || length > size - at - kEntryOverhead)
            return false;
        at += kEntryOverhead + length;
        ++count;
    }
    m_bytes.assign(entries, entries + size);
    m_count = count;
    return true;
}
