#pragma once

#include "Colour.h"
#include "LogFont.h"
#include "WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

// The part of a designed lamp effect that an effect file (.eff) stores, under the
// designer's names: the designer's record (EFFECTPARAM) is this and what it only carries.
// EffectFileFields.h gives the order and width in which the file holds it. A value; any
// thread, one at a time.
struct EffectFileRecord
{
    static constexpr std::int32_t kFirstKind = 5000; // move; 5001..5006 flash .. symmetric
    static constexpr int kTextLength = 1024;

    std::int32_t nEffectKind = 0;
    QString strReserved1;
    std::int32_t nStep = 0; // the kind's step, 1..255 from the designer
    std::int32_t nReserved1 = 0;
    std::int32_t nReserved2 = 0;
    double dAngle = 0.0; // radians, from degrees with pi taken as 3.1415926535
    float fReserved = 0.0f;
    std::int32_t nReserved3 = 0;
    std::int32_t nReserved4 = 0;
    std::int32_t nReserved5[8] = {};
    char16_t szText[kTextLength] = {}; // zero-terminated, or filling the array whole
    std::int32_t nColorScheme = 0; // 0 black-white, 1 red-green-blue-black, 2 red-yellow-green-blue, 4 user's
    BOOL bDiffuseOut = 0;
    std::int32_t nDiffuseShape = 0; // 0 square rings, 1 circles
    BOOL bGradientTransition = 0;   // 1: the sequence is vecTransColors, 0: vecKeyColors
    std::vector<COLORREF> vecKeyColors;
    std::vector<COLORREF> vecTransColors;
    double dReserved1 = 0.0;
    QString strReserved2;
    LOGFONTW lfFont;
    std::int32_t nReserved6 = 0;
    std::uint8_t byReserved1 = 0;
    std::uint8_t byReserved2 = 0;
    std::int32_t nReserved7 = 0;
    std::int32_t nReserved8 = 0;
    std::int32_t nReserved9 = 0;
    BOOL bClockwise = 0;
    std::int32_t nReserved10 = 0;
    std::int32_t nTransitionMode = 0;  // 1 by colour difference, 0 by colour count
    std::int32_t nTransitionValue = 0; // largest channel step, or colours per key-colour pair
    std::int32_t nReserved11 = 0;
    std::int32_t nReserved12 = 0;
    double dReserved2 = 0.0;
    std::int32_t nReserved13 = 0;
    std::int32_t nSymmetricMode = 0; // 0/1 left-right opening/closing, 2/3 up-down opening/closing
};
static_assert(sizeof(EffectFileRecord::szText) == 2048, "1024 UTF-16 units");
static_assert(sizeof(LOGFONTW) == 92, "the stored font layout");
