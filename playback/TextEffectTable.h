#pragma once

#include "TextEffectState.h"

#include <vector>

// The text window's effects by id: each row names the effect (its language key, where the
// effect list has one) and the function that draws one step of it. An effect family is one
// file pair of functions over the shared state, and its rows in TextEffectTable.cpp.
// Pure data; any thread.
using TextEffectFunction = EffectNext (*)(TextEffectState& state);

struct TextEffect
{
    int id;
    const char* name;
    TextEffectFunction run;
};

const std::vector<TextEffect>& textEffects();
// The function of effect `id`; null for an id without an effect (ids outside 4000..4200
// included).
TextEffectFunction findTextEffect(int id);
