#pragma once

#include <cstddef>
#include <cstdint>

// Where finished Ethernet frames go: an adapter in the program, a recorder in tests.
// Implementations say which threads may call them.
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    // Puts one whole frame on the wire; false when it was not sent.
    virtual bool sendFrame(const std::uint8_t* frame, std::size_t size) = 0;
};
