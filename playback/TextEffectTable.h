#pragma once

#include <vector>

class CShowTextDlg;

// The text window's effects by id: each row names the effect (its language key, where the
// effect list has one) and the function that draws one step of it. Effect families add
// rows to the table in TextEffectTable.cpp. Pure data; any thread.
using TextEffectFunction = void (*)(CShowTextDlg& window);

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
