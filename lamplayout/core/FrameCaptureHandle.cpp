#include "FrameCaptureHandle.h"

#include "Clock.h"

#include <cstring>

std::size_t FrameCaptureHandle::sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                                             const PayloadEntries& payloads)
{
    std::size_t sent = 0;
    payloads.forEach([&](const std::uint8_t* payload, std::size_t length) {
        const std::size_t size = UdpFrameEncoder::encode(addresses, payload, length, m_frame.data());
        if (size > 0 && sendFrame(m_frame.data(), size))
            ++sent;
    });
    return sent;
}

int FrameCaptureHandle::waitReply(std::uint8_t* out, int timeoutMs)
{
    const Clock::SteadyTime start = Clock::instance().steadyNow();
    const auto limit = std::chrono::milliseconds(timeoutMs);
    bool lateReadSeen = false;
    for (;;) {
        const std::uint8_t* data = nullptr;
        std::size_t captured = 0;
        std::size_t wire = 0;
        const ReadResult result = nextPacket(&data, &captured, &wire);
        if (result == ReadResult::Error)
            return 1;
        // The first read after the time-out is still examined; the next one ends the wait.
        if (Clock::instance().steadyNow() - start > limit) {
            if (lateReadSeen)
                return 1;
            lateReadSeen = true;
        }
        if (result == ReadResult::Packet && isReply(data, captured, wire)) {
            std::memcpy(out, data, 20);
            return 0;
        }
    }
}

bool FrameCaptureHandle::isReply(const std::uint8_t* data, std::size_t captured, std::size_t wire)
{
    static const std::uint8_t marker[5] = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    return wire >= 75 && wire <= 90 && captured >= 20 && std::memcmp(data, marker, sizeof marker) == 0;
}
