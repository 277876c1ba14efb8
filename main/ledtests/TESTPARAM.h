#pragma once

#include "EFFECTPARAM.h"
#include "Registry.h" // POINT

#include <cstddef>
#include <cstdint>

// One test-pattern request. A sender builds it on its stack and passes it by pointer during
// one synchronous call; the main frame copies it before use. A first colour of kStopColour
// asks to stop, whatever the kind. A value; any thread, one at a time.
struct TESTPARAM
{
    enum Kind : std::int32_t
    {
        KindSingleColour = 0,
        KindFadeCycle = 1,
        KindGrid = 2,
        KindPosition = 3,
        KindGrayScale = 4,
        KindEffectPreview = 5,
    };
    // Line selection in byFlags: the grid reads all four bits, the position test the first two.
    enum Flag : std::uint8_t
    {
        FlagHorizontal = 1,
        FlagVertical = 2,
        FlagLeftDiagonal = 4,
        FlagRightDiagonal = 8,
    };
    static constexpr COLORREF kStopColour = 0xFFFFFFFF;

    std::int32_t nKind = 0;
    COLORREF clr[4] = {};       // pattern colours; the grid's fourth is its background
    std::int32_t nCount = 0;    // colours in use; the grey scale's mode for kind 4
    std::uint32_t nElapse = 0;  // timer period in milliseconds
    std::int32_t nReserved = 0; // carried, read by nobody
    std::int32_t nSpacing = 0;  // grid spacing in pixels
    std::uint8_t byFlags = 0;
    BOOL bFixedPoint = 0; // position test: fixed cross at ptFixed, else moving lines
    POINT ptFixed;        // pixels of the output window
    // 4 bytes of alignment before the effect record
    EFFECTPARAM effect; // read for kind 5 only

    bool isStop() const { return clr[0] == kStopColour; }
};

// The fixed part keeps its layout; the effect record behind it holds strings and vectors,
// which the offsets below do not depend on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TESTPARAM, nKind) == 0, "kind");
static_assert(offsetof(TESTPARAM, clr) == 4, "four colours");
static_assert(offsetof(TESTPARAM, nCount) == 20, "count");
static_assert(offsetof(TESTPARAM, nElapse) == 24, "period");
static_assert(offsetof(TESTPARAM, nReserved) == 28, "unused int");
static_assert(offsetof(TESTPARAM, nSpacing) == 32, "spacing");
static_assert(offsetof(TESTPARAM, byFlags) == 36, "flags");
static_assert(offsetof(TESTPARAM, bFixedPoint) == 40, "fixed-point flag");
static_assert(offsetof(TESTPARAM, ptFixed) == 44, "point");
static_assert(offsetof(TESTPARAM, effect) == 56, "effect record after 4 bytes of alignment");
#pragma GCC diagnostic pop
static_assert(sizeof(POINT) == 8, "two 32-bit coordinates");
