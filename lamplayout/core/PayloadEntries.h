#pragma once

#include <cstddef>
#include <cstdint>

// UDP payloads encoded one after another, each a 16-bit little-endian length and its bytes, as
// the network helper's send request carries them, kept elsewhere (a PayloadBatch's, or a request
// as the helper received it): a view, valid while they are. Any thread.
class PayloadEntries
{
public:
    // Bytes each payload takes beside its own.
    static constexpr std::size_t kEntryOverhead = 2;

    PayloadEntries() = default;
    // Entries that the caller made whole (PayloadBatch).
    PayloadEntries(const std::uint8_t* data, std::size_t size, std::size_t count)
        : m_data(data), m_size(size), m_count(count)
    {
    }
    // The entries in `bytes`; false, leaving `out` empty, unless they split into whole payloads
    // of 1 to UdpFrameEncoder::kMaxPayload bytes.
    static bool read(const std::uint8_t* bytes, std::size_t size, PayloadEntries& out);

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // Calls visit(payload, length) for each payload in order.
    template <typename Visit> void forEach(Visit&& visit) const
    {
        for (std::size_t at = 0; at < m_size;) {
            const std::size_t length = lengthAt(at);
            visit(m_data + at + kEntryOverhead, length);
            at += kEntryOverhead + length;
        }
    }

    // Cuts the entries into runs of whole entries, each at most `maxBytes` long (an entry longer
    // than that makes a run of its own), and calls visit(entries, size) for each.
    template <typename Visit> void forEachRun(std::size_t maxBytes, Visit&& visit) const
    {
        std::size_t from = 0;
        std::size_t at = 0;
        while (at < m_size) {
            const std::size_t next = at + kEntryOverhead + lengthAt(at);
            if (next - from > maxBytes && at > from) {
                visit(m_data + from, at - from);
                from = at;
            }
            at = next;
        }
        if (at > from)
            visit(m_data + from, at - from);
    }

private:
    std::size_t lengthAt(std::size_t at) const
    {
        return std::size_t(m_data[at]) | std::size_t(m_data[at + 1]) << 8;
    }

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_count = 0;
};
