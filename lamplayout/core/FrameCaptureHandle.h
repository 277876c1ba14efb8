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
    // Reads the next packet; `data` stays valid until the next call.
    virtual ReadResult nextPacket(const std::uint8_t** data, std::size_t* capturedLength,
                                  std::size_t* wireLength) = 0;

    std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                             const PayloadEntries& payloads) override;
    // Reads until a reply comes or the time-out has passed, on the platform Clock: the first
    // read that finds the time-out passed is still examined, the second ends the wait.
    int waitReply(std::uint8_t* out, int timeoutMs) override;

    // True for a packet that the reply wait takes as a controller's reply: 75 to 90 bytes on the
    // wire, beginning aa bb 0f 0e e2 where an Ethernet header holds the destination address.
    static bool isReply(const std::uint8_t* data, std::size_t captured, std::size_t wire);

private:
    std::array<std::uint8_t, UdpFrameEncoder::kFrameBufferSize> m_frame{}; // reused for every frame
};
