/*
 * Appends payloads to a batch in the length-prefixed layout that PayloadEntries walks, counting
 * each one.
 */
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
    // Low byte first: a 300-byte payload is preceded by 0x2c, then 0x01.
    m_bytes.push_back(std::uint8_t(length & 0xff));
    m_bytes.push_back(std::uint8_t(length >> 8));
    m_bytes.insert(m_bytes.end(), payload, payload + length);
    ++m_count;
    return true;
}
