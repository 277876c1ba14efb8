#pragma once

#include "LogFontFields.h"

// The order and width of the fields of an effect file (.eff), written once: the effect
// designer's writer and the playback library's reader both walk this list, so the two
// cannot drift apart. The file has no header and no version: the frame count, the frame
// rate (frames per second), then the record (an EffectFileRecord, or the designer's record
// that extends it) field by field, the font's members in the order of LogFontFields.h, and
// the key and transition colour lists, each with its count. `Number` and `Record` are the
// values themselves when reading and const when writing. A visitor has field(...) for
// std::int32_t, std::uint8_t, float, double, QString, std::int32_t[8], a char16_t array
// (the text, which may fill it whole) and std::vector<COLORREF> (an int32 count and the
// colours), and face(...) for the font's face name (which may fill its array whole).
// The largest effect file read, and written: the designer's two colour lists hold at most
// 2^20 colours each (4 MiB apiece), the rest of the record a few hundred bytes.
constexpr long long kMaxEffectFileBytes = 16LL * 1024 * 1024;

template <typename Visitor, typename Number, typename Record>
void visitEffectFileFields(Visitor& v, Number& frameCount, Number& frameRate, Record& effect)
{
    v.field(frameCount);
    v.field(frameRate);
    v.field(effect.nEffectKind);
    v.field(effect.strReserved1);
    v.field(effect.nStep);
    v.field(effect.nReserved1);
    v.field(effect.nReserved2);
    v.field(effect.dAngle);
    v.field(effect.fReserved);
    v.field(effect.nReserved3);
    v.field(effect.nReserved4);
    v.field(effect.nReserved5);
    v.field(effect.szText);
    v.field(effect.nColorScheme);
    v.field(effect.bDiffuseOut);
    v.field(effect.nDiffuseShape);
    v.field(effect.bGradientTransition);
    v.field(effect.dReserved1);
    v.field(effect.strReserved2);
    visitFontFields(v, effect.lfFont);
    v.field(effect.nReserved6);
    v.field(effect.byReserved1);
    v.field(effect.byReserved2);
    v.field(effect.nReserved7);
    v.field(effect.nReserved8);
    v.field(effect.nReserved9);
    v.field(effect.bClockwise);
    v.field(effect.nReserved10);
    v.field(effect.nTransitionMode);
    v.field(effect.nTransitionValue);
    v.field(effect.nReserved11);
    v.field(effect.nReserved12);
    v.field(effect.dReserved2);
    v.field(effect.nReserved13);
    v.field(effect.nSymmetricMode);
    v.field(effect.vecKeyColors);
    v.field(effect.vecTransColors);
}
