#pragma once

#include "Colour.h"

// Colours the pattern tests probe for (COLORREF, red in the low byte).
namespace TestColours {
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
} // namespace TestColours
