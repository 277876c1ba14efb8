#pragma once

#include "PayloadEntries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// UDP payloads handed to an adapter together (a whole send pass), in order, kept as the
// network helper's send request carries them (PayloadEntries), so that a batch crosses to the
// helper without being taken apart. Plain value; one thread at a time.
class PayloadBatch
{
public:
    void clear();
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    // Appends one payload; false, with nothing appended, when it is empty or longer than the
    // largest payload a frame carries (UdpFrameEncoder::kMaxPayload).
    bool append(const std::uint8_t* payload, std::size_t length);

    std::size_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The payloads, valid until the batch changes.
    PayloadEntries entries() const { return PayloadEntries(m_bytes.data(), m_bytes.size(), m_count); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_count = 0;
};
