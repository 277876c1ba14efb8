#pragma once

#include <cstdint>

// Big-endian field writer for the controller payloads.
inline void putBe16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xff);
}
