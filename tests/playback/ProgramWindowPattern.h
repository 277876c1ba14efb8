#pragma once

#include <cstdint>

// The picture of the test programs' window: red from x, green from y (each modulo 256) and
// a blue of each program's own, so that a pixel tells where in which program's window it
// lies. As 0xRRGGBB.
constexpr int kProgramWindowWidth = 400;
constexpr int kProgramWindowHeight = 300;

constexpr std::uint32_t programWindowPixel(int x, int y, std::uint32_t blue)
{
    return (std::uint32_t(x & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) | (blue & 0xFF);
}
