#pragma once

#include <cstdint>

// Colours as the system's records hold them, and their conversion to the 32-bit pixels
// of a Surface. A COLORREF is 0x00BBGGRR; a pixel is 0xAARRGGBB (QImage RGB32 order).
// Pure functions; any thread.

using COLORREF = std::uint32_t;

constexpr COLORREF makeColourRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}

constexpr std::uint8_t redOf(COLORREF colour)
{
    return std::uint8_t(colour & 0xFF);
}
constexpr std::uint8_t greenOf(COLORREF colour)
{
    return std::uint8_t((colour >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(COLORREF colour)
{
    return std::uint8_t((colour >> 16) & 0xFF);
}

// The opaque pixel of a colour (the top byte of a COLORREF is not a colour and is dropped).
constexpr std::uint32_t pixelFromColourRef(COLORREF colour)
{
    return 0xFF000000u | (std::uint32_t(redOf(colour)) << 16) | (std::uint32_t(greenOf(colour)) << 8) |
           blueOf(colour);
}

constexpr COLORREF colourRefFromPixel(std::uint32_t pixel)
{
    return makeColourRef(std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel));
}
