#include "BlindEffects.h"

#include <algorithm>

namespace {

constexpr int kSlat = 16;

EffectNext runBlind(TextEffectState& state, bool horizontal)
{
    if (state.m_bExitPhase) {
        // Text content shows the page and waits; every other mode runs the exit effect.
        if (state.m_effect.nPictureMode == PictureMode::Text) {
            state.copyWholeToFrame(state.m_dcPage);
            return EffectNext::GoOn;
        }
        return state.exitPhase();
    }
    const int P = state.m_nPos;
    // At most 16 pixels of progress, whatever the size of the area.
    if (P >= kSlat + 1 && P - kSlat > state.m_nStep)
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int n = std::min(P, kSlat);
    // count + 1 slats: the last one reaches past the edge when the side is not a multiple of 16.
    const int count = (horizontal ? H : W) / kSlat;
    std::vector<QRect> slats;
    for (int i = 0; i <= count; ++i)
        slats.push_back(horizontal ? QRect(0, kSlat * i, W, n) : QRect(kSlat * i, 0, n, H));
    state.copyRectsInPlace(slats, *source);
    return EffectNext::GoOn;
}

} // namespace

namespace BlindEffects {

EffectNext horizontal(TextEffectState& state)
{
    return runBlind(state, true);
}

EffectNext vertical(TextEffectState& state)
{
    return runBlind(state, false);
}

} // namespace BlindEffects
