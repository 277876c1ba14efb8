#pragma once

#include "PlaybackCodes.h"
#include "TextEffectState.h"

#include <vector>

// The text window's effects by id: each row names the effect (its language key, where the
// effect list has one; the public catalogue of EffectCatalogue.h is these ids and keys) and
// the function that draws one step of it. An effect family is one file pair of functions
// over the shared state, and its rows in TextEffectTable.cpp. Pure data; any thread.
using TextEffectFunction = EffectNext (*)(TextEffectState& state);

struct TextEffect
{
    int id;
    const char* key; // null for an effect no list offers
    TextEffectFunction run;
};

const std::vector<TextEffect>& textEffects();
// The function of effect `id`; null for an id without an effect (ids outside Static ..
// EffectFile included).
TextEffectFunction findTextEffect(int id);
