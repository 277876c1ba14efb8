/*
 * Draws one tick of an exit effect from the shared text-effect state and reports whether it has
 * ended. The caller passes the effect id, and the state's m_nPos holds the progress so far; this
 * function reads that value but never changes it. Each case checks m_nPos against its own end
 * bound, then copies part of the source picture, the page or the strip into the frame, shifted or
 * clipped by that position. The fades instead blend using the position as alpha.
 */
#include "ExitEffects.h"

#include "PlaybackCodes.h"
#include "TextEffectState.h"

#include <algorithm>

namespace ExitEffects {

bool step(int id, TextEffectState& state)
{
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int P = state.m_nPos;
    const Surface* source = state.sourcePicture();
    const QSize area(W, H);

    bool ends = false;
    switch (id) {
    case EffectId::Static:
        ends = P > W;
        if (!ends)
            state.copyToFrame({0, 0}, area, state.m_dcPage, {0, 0});
        break;
    case EffectId::MoveLeft:
        ends = P > state.m_nStripWidth;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {P, 0});
        break;
    case EffectId::MoveRight:
        // MoveRight runs twice as long as MoveLeft: with a strip width of 100, it ends once P
        // reaches 201.
        ends = P > 2 * state.m_nStripWidth;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {-P, 0});
        break;
    case EffectId::MoveDown:
        ends = P > H;
        if (!ends && source)
            state.copyToFrame({0, P}, area, *source, {0, 0});
        break;
    case EffectId::MoveUp:
        ends = P > H;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {0, P});
        break;
    case EffectId::ScanLeft:
        // The bound is ten pixels past the width, so with W = 640 the effect ends at P = 651, a
        // few ticks after the copied width W - P has reached zero.
        ends = P > W + 10;
        if (!ends && source)
            state.copyToFrame({0, 0}, {W - P, H}, *source, {0, 0});
        break;
    case EffectId::ScanRight:
        ends = P > W + 10;
        // The branch is chosen by picture mode, not by whether a source exists; any other mode
        // draws nothing but still ends on the same bound.
        if (!ends && state.m_effect.nPictureMode == PictureMode::Picture)
            state.copyToFrame({P, 0}, {W - P, H}, state.m_dcPage, {P, 0});
        else if (!ends && state.m_effect.nPictureMode == PictureMode::Text)
            state.copyToFrame({0, P}, state.m_dcStrip.rect().size(), state.m_dcStrip, {0, 0});
        break;
    case EffectId::ScanDown:
        ends = P > H + 10;
        if (!ends && source)
            state.copyToFrame({0, P}, {W, H - P}, *source, {0, P});
        break;
    case EffectId::ScanUp:
        ends = P > H + 10;
        if (!ends && source)
            state.copyToFrame({0, 0}, {W, H - P}, *source, {0, 0});
        break;
    case ExitEffectId::FadeIn:
    case ExitEffectId::FadeOut:
        ends = P > 255;
        if (!ends && source) {
            const QRect whole(0, 0, W, H);
            const auto alpha = std::uint8_t(std::clamp(P, 0, 255));
            // FadeIn first blends the source into the current frame. Both fades then copy the
            // source and blend the strip over it with alpha P, so a higher P shows more of the
            // strip.
            if (id == ExitEffectId::FadeIn)
                state.m_dcFrame.blendFrom(whole, *source, whole, BlendFunction{alpha, false});
            state.copyToFrame({0, 0}, area, *source, {0, 0});
            state.m_dcFrame.blendFrom(whole, state.m_dcStrip, whole, BlendFunction{alpha, false});
        }
        break;
    default:
        // An exit effect this window does not know ends the item at once rather than
        // holding the caller's list forever.
        ends = true;
        break;
    }
    return ends;
}

} // namespace ExitEffects
