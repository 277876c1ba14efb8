#pragma once

#include "CaptureBackend.h"
#include "FrameSink.h"

#include <array>

// An adapter this process drives itself: payloads are wrapped here into whole frames for the
// sink, and a controller's reply is waited for packet by packet. Subclasses give the sink and
// the packets. Used by one thread at a time.
class FrameCaptureHandle : public CaptureHandle, public FrameSink
{
public:
    enum class ReadResult
    {
        Packet,
        Timeout,
        Error
    };
    // Reads the next packet, waiting at most `waitMs` for one to arrive (0: only what has
    // arrived); Timeout when none came within it. `data` stays valid until the next call.
    virtual ReadResult nextPacket(int waitMs, const std::uint8_t** data, std::size_t* capturedLength,
                                  std::size_t* wireLength) = 0;

    std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                             const PayloadEntries& payloads) override;
    // Drops what arrived before, sends the probe and reads until a reply comes or the time-out
    // has passed on the platform Clock; a reply read at the deadline still counts.
    int probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs) override;

    // True for a packet that the reply wait takes as a controller's reply: 75 to 90 bytes on the
    // wire, beginning aa bb 0f 0e e2 where an Ethernet header holds the destination address.
    static bool isReply(const std::uint8_t* data, std::size_t captured, std::size_t wire);

private:
    int waitReply(std::uint8_t* out, int timeoutMs);
    void dropArrived();

    std::array<std::uint8_t, UdpFrameEncoder::kFrameBufferSize> m_frame{}; // reused for every frame
};
