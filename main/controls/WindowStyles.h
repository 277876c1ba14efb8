#pragma once

#include <cstdint>

// Window and edit styles that the grid's creation and its in-place editor take.
constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_CHILD = 0x40000000u;

constexpr std::uint32_t ES_LEFT = 0x0000u;
constexpr std::uint32_t ES_CENTER = 0x0001u;
constexpr std::uint32_t ES_RIGHT = 0x0002u;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080u;
