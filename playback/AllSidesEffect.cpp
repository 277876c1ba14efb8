/*
 * Grows the source picture in nine blocks, at the four corners, the four edge middles and the
 * centre, by copying each block's rectangle from the source into place. Each tick widens the
 * blocks until they meet, and then the effect holds.
 */
#include "AllSidesEffect.h"

#include "EffectArea.h"

#include <algorithm>

namespace AllSidesEffect {

EffectNext fromAllSides(TextEffectState& state)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    // The corner blocks end at a quarter of the shorter side.
    const int B = (a.wide ? a.H : a.W) / 4;
    const int p = state.m_nPos;
    // With B = 50, growth stops at q = 50. The hold begins only once p passes B + 1 and p − B
    // exceeds m_nStep.
    if (p > B + 1 && p - B > state.m_nStep)
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source || a.empty())
        return EffectNext::GoOn;
    const int q = std::min(p, B);
    // One pixel a step along the shorter side, proportionally more along the longer one.
    const double ex = a.wide ? q * double(a.W) / a.H : q;
    const double ey = a.wide ? q : q * double(a.H) / a.W;
    const int w = truncated(ex);
    const int h = truncated(ey);
    const int w2 = truncated(2 * ex);
    const int h2 = truncated(2 * ey);
    // Example, a 400×200 area centred at 200,100: B = 50 and ex = 100, so the corners span 0–100,
    // the centre 100–300 and the right column 300–400, tiling the width.
    const int right = truncated(a.W - ex);
    const int bottom = truncated(a.H - ey);
    const int midX = truncated(a.cx - ex);
    const int midY = truncated(a.cy - ey);
    state.copyRectsInPlace({QRect(0, 0, w, h), QRect(right, 0, w, h), QRect(0, bottom, w, h),
                            QRect(right, bottom, w, h), QRect(midX, midY, w2, h2), QRect(right, midY, w, h2),
                            QRect(0, midY, w, h2), QRect(midX, 0, w2, h), QRect(midX, bottom, w2, h)},
                           *source);
    return EffectNext::GoOn;
}

} // namespace AllSidesEffect
