#pragma once

#include "EffectFileRecord.h"

#include <cstdint>
#include <vector>

// One element of EFFECTPARAM::vecReserved: three 32-bit words, copied with the record only.
struct EffectReservedEntry
{
    std::int32_t nWord[3] = {};
};
static_assert(sizeof(EffectReservedEntry) == 12, "three 32-bit words");

// One lamp effect as the effect designer edits it: what its effect file stores (the
// playback library's EffectFileRecord, which plays such files) and what it only carries. A
// value: every holder keeps its own deep copy (the defaulted copy operations copy strings,
// the text buffer, the font and the vectors), and a default record has every number 0 and
// every string and vector empty; the designer applies its own defaults. The Reserved
// fields, szText and lfFont are carried and stored only. Any thread, one at a time.
struct EFFECTPARAM : EffectFileRecord
{
    std::vector<EffectReservedEntry> vecReserved; // never filled, not stored in the effect file

    // The colours the effect runs through.
    const std::vector<COLORREF>& colourSequence() const
    {
        return bGradientTransition ? vecTransColors : vecKeyColors;
    }
};
