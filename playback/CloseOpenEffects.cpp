/*
 * Runs the four close and open effects through one stepper that receives the band placement as a
 * function. Each call copies two bands of extent min(position, half side) from the source picture
 * into the same place in the frame. Once the position has passed the half side by more than a
 * step, the stepper holds; after that the exit phase takes over.
 */
#include "CloseOpenEffects.h"

#include <algorithm>

namespace {

// The two bands for the drawn extent n in an area of w by h, in drawing order.
struct Bands
{
    QRect first;
    QRect second;
};
using BandPlacement = Bands (*)(int n, int w, int h);

EffectNext runCloseOpen(TextEffectState& state, bool horizontal, BandPlacement place)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int E = horizontal ? W / 2 : H / 2;
    const int P = state.m_nPos;
    // For example, W = 200 gives E = 100, and with a step of 10 the hold starts at P = 111. From
    // 101 to 110 the bands are simply redrawn at full size.
    if (P > E + 1 && P - E > state.m_nStep)
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    // Capping at E stops the bands where they meet at the centre for the closes, or at the edges
    // for the opens.
    const Bands bands = place(std::min(P, E), W, H);
    for (const QRect& band : {bands.first, bands.second})
        state.copyToFrame(band.topLeft(), band.size(), *source, band.topLeft());
    return EffectNext::GoOn;
}

} // namespace

namespace CloseOpenEffects {

EffectNext closeHorizontal(TextEffectState& state)
{
    return runCloseOpen(state, true, [](int n, int w, int h) {
        return Bands{QRect(w - n, 0, n, h), QRect(0, 0, n, h)};
    });
}

EffectNext closeVertical(TextEffectState& state)
{
    return runCloseOpen(state, false, [](int n, int w, int h) {
        return Bands{QRect(0, h - n, w, n), QRect(0, 0, w, n)};
    });
}

EffectNext openHorizontal(TextEffectState& state)
{
    return runCloseOpen(state, true, [](int n, int w, int h) {
        return Bands{QRect(w / 2 - n, 0, n, h), QRect(w / 2, 0, n, h)};
    });
}

EffectNext openVertical(TextEffectState& state)
{
    return runCloseOpen(state, false, [](int n, int w, int h) {
        return Bands{QRect(0, h / 2 - n, w, n), QRect(0, h / 2, w, n)};
    });
}

} // namespace CloseOpenEffects
