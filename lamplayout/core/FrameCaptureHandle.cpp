/*
 * Turns payloads into whole Ethernet frames for the subclass's sendFrame, and waits for a
 * controller's reply by reading packets through the subclass's nextPacket. A probe first drops
 * what has already arrived, then sends one probe frame, then reads until a packet passes isReply
 * or the deadline passes. One frame buffer is reused for every send, so calls must not overlap.
 */
#include "FrameCaptureHandle.h"

#include "Clock.h"
#include "OnlineFrames.h"

#include <cstring>

namespace {

// More than a controller sends between two checks; a flood does not hold the check up longer.
constexpr int kMostDroppedBeforeProbe = 256;

} // namespace

std::size_t FrameCaptureHandle::sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                                             const PayloadEntries& payloads)
{
    std::size_t sent = 0;
    // A payload counts only when encoding gives a frame (nonzero size) and sendFrame accepts it; a
    // failed payload does not stop the rest from being sent.
    payloads.forEach([&](const std::uint8_t* payload, std::size_t length) {
        const std::size_t size = UdpFrameEncoder::encode(addresses, payload, length, m_frame.data());
        if (size > 0 && sendFrame(m_frame.data(), size))
            ++sent;
    });
    return sent;
}

int FrameCaptureHandle::probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs)
{
    // A reply that came before this probe answered an earlier one (or nothing the operator asked).
    dropArrived();
    const auto probe = OnlineFrames::probe();
    const std::size_t size = UdpFrameEncoder::encode(addresses, probe.data(), probe.size(), m_frame.data());
    // Returns 1 on failure and 0 when a reply was copied to `out`, the same codes waitReply uses.
    if (size == 0 || !sendFrame(m_frame.data(), size))
        return 1;
    return waitReply(out, timeoutMs);
}

int FrameCaptureHandle::waitReply(std::uint8_t* out, int timeoutMs)
{
    const Clock::SteadyTime deadline = Clock::instance().steadyNow() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const Clock::SteadyTime now = Clock::instance().steadyNow();
        // Whole milliseconds left, rounded up, so 0.4 ms left waits 1 ms rather than 0; once the
        // deadline has passed, left is 0 and one last non-waiting read can still take a reply that
        // is already there.
        const int left =
            now < deadline ? int(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()) : 0;
        const std::uint8_t* data = nullptr;
        std::size_t captured = 0;
        std::size_t wire = 0;
        const ReadResult result = nextPacket(left, &data, &captured, &wire);
        if (result == ReadResult::Error)
            return 1;
        if (result == ReadResult::Packet && isReply(data, captured, wire)) {
            // isReply has already required captured >= 20, so these 20 bytes are present.
            std::memcpy(out, data, 20);
            return 0;
        }
        if (left == 0)
            return 1;
    }
}

void FrameCaptureHandle::dropArrived()
{
    const std::uint8_t* data = nullptr;
    std::size_t captured = 0;
    std::size_t wire = 0;
    for (int dropped = 0; dropped < kMostDroppedBeforeProbe; ++dropped) {
        if (nextPacket(0, &data, &captured, &wire) != ReadResult::Packet)
            return;
    }
}

bool FrameCaptureHandle::isReply(const std::uint8_t* data, std::size_t captured, std::size_t wire)
{
    static const std::uint8_t marker[5] = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    return wire >= 75 && wire <= 90 && captured >= 20 && std::memcmp(data, marker, sizeof marker) == 0;
}
