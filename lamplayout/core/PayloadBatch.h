#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// UDP payloads handed to an adapter together (a whole send pass), in order. Each is kept as a
// 16-bit little-endian length and its bytes, one after another: the layout the network
// helper's send request carries, so a batch crosses to the helper without being taken apart.
// Plain value; one thread at a time.
class PayloadBatch
{
public:
    // Bytes each payload takes beside its own.
    static constexpr std::size_t kEntryOverhead = 2;

    void clear();
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    // Appends one payload; false, with nothing appended, when it is empty or longer than the
    // largest payload a frame carries (UdpFrameEncoder::kMaxPayload).
    bool append(const std::uint8_t* payload, std::size_t length);
    // Takes encoded entries as they stand; false, leaving the batch empty, unless they split
    // into whole payloads that append() would take.
    bool assign(const std::uint8_t* entries, std::size_t size);

    std::size_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The encoded entries.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    // Calls visit(payload, length) for each payload in order.
    template <typename Visit> void forEach(Visit&& visit) const
    {
        for (std::size_t at = 0; at < m_bytes.size();) {
            const std::size_t length = lengthAt(at);
            visit(m_bytes.data() + at + kEntryOverhead, length);
            at += kEntryOverhead + length;
        }
    }

    // Cuts the encoded entries into runs of whole entries, each at most `maxBytes` long (an
    // entry longer than that makes a run of its own), and calls visit(entries, size) for each.
    template <typename Visit> void forEachRun(std::size_t maxBytes, Visit&& visit) const
    {
        std::size_t from = 0;
        std::size_t at = 0;
        while (at < m_bytes.size()) {
            const std::size_t next = at + kEntryOverhead + lengthAt(at);
            if (next - from > maxBytes && at > from) {
                visit(m_bytes.data() + from, at - from);
                from = at;
            }
            at = next;
        }
        if (at > from)
            visit(m_bytes.data() + from, at - from);
    }

private:
    std::size_t lengthAt(std::size_t at) const
    {
        return std::size_t(m_bytes[at]) | std::size_t(m_bytes[at + 1]) << 8;
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_count = 0;
};
