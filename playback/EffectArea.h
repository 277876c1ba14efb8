#pragma once

#include "TextEffectState.h"

// The effect area as the shaped effects see it: its size, its integer centre and its layout
// ("wide" when W >= H, with r = W / H; "tall" otherwise, with r = H / W). Pure values.
struct EffectArea
{
    int W = 0;
    int H = 0;
    int cx = 0; // W / 2, truncated
    int cy = 0; // H / 2, truncated
    bool wide = true;
    double r = 0; // long side / short side; 0 for an empty area

    static EffectArea of(const TextEffectState& state)
    {
        EffectArea area;
        area.W = state.clientWidth();
        area.H = state.clientHeight();
        area.cx = area.W / 2;
        area.cy = area.H / 2;
        area.wide = area.W >= area.H;
        if (!area.empty())
            area.r = area.wide ? double(area.W) / area.H : double(area.H) / area.W;
        return area;
    }

    // No pixel to draw, and no ratio: the drawing steps skip an empty area.
    bool empty() const { return W <= 0 || H <= 0; }
    // The shorter side's half, over which most centred effects run.
    int shortHalf() const { return wide ? cy : cx; }
};

// A coordinate computed in double precision, truncated toward zero.
inline int truncated(double value)
{
    return int(value);
}
