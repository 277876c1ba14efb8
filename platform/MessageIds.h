#pragma once

#include "Message.h"

// Message numbers as the programs use them; the values are fixed because records, peers
// and the programs' own private messages rely on them. Add a caller's message here.
constexpr MessageId WM_NULL = 0x0000;
constexpr MessageId WM_CREATE = 0x0001;
constexpr MessageId WM_DESTROY = 0x0002;
constexpr MessageId WM_MOVE = 0x0003;
constexpr MessageId WM_SIZE = 0x0005;
constexpr MessageId WM_PAINT = 0x000F;
constexpr MessageId WM_CLOSE = 0x0010;
constexpr MessageId WM_QUIT = 0x0012;
constexpr MessageId WM_ERASEBKGND = 0x0014;
constexpr MessageId WM_NOTIFY = 0x004E;
constexpr MessageId WM_KEYDOWN = 0x0100;
constexpr MessageId WM_TIMER = 0x0113;
constexpr MessageId WM_MOUSEMOVE = 0x0200;
constexpr MessageId WM_LBUTTONDOWN = 0x0201;
constexpr MessageId WM_LBUTTONUP = 0x0202;
constexpr MessageId WM_USER = 0x0400;

// Private messages of the programs.
constexpr MessageId WM_PLAYITEMDONE = 1124;    // a playback window finished its item (to the worker's thread)
constexpr MessageId WM_PLAYCYCLEDONE = 0x04D4; // a worker finished its window's list (to the output window)
constexpr MessageId WM_PLAYWNDCLICK = 2025;    // left click in a playback window (to its parent)

// Test-pattern requests of the LED test dialogs and the effect designer (to the main frame).
constexpr MessageId WM_EFFECT_PREVIEW = 0x006B;   // TESTPARAM pointer, kind 5
constexpr MessageId WM_TEST_SINGLECOLOR = 0x0469; // COLORREF; 0xFFFFFFFF stops
constexpr MessageId WM_TEST_POSITION = 0x046A;    // TESTPARAM pointer
constexpr MessageId WM_TEST_GRAY = 0x0479;        // TESTPARAM pointer
constexpr MessageId WM_TEST_GRID = 0x047A;        // TESTPARAM pointer
constexpr MessageId WM_TEST_GRAYSCALE = 0x047B;   // TESTPARAM pointer
