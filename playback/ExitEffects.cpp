#include "ExitEffects.h"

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
    case 4000:
        ends = P > W;
        if (!ends)
            state.copyToFrame({0, 0}, area, state.m_dcPage, {0, 0});
        break;
    case 4001:
        ends = P > state.m_nStripWidth;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {P, 0});
        break;
    case 4002:
        ends = P > 2 * state.m_nStripWidth;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {-P, 0});
        break;
    case 4003:
        ends = P > H;
        if (!ends && source)
            state.copyToFrame({0, P}, area, *source, {0, 0});
        break;
    case 4004:
        ends = P > H;
        if (!ends && source)
            state.copyToFrame({0, 0}, area, *source, {0, P});
        break;
    case 4005:
        ends = P > W + 10;
        if (!ends && source)
            state.copyToFrame({0, 0}, {W - P, H}, *source, {0, 0});
        break;
    case 4006:
        ends = P > W + 10;
        if (!ends && state.m_effect.nPictureMode == 1)
            state.copyToFrame({P, 0}, {W - P, H}, state.m_dcPage, {P, 0});
        else if (!ends && state.m_effect.nPictureMode == 2)
            state.copyToFrame({0, P}, state.m_dcStrip.rect().size(), state.m_dcStrip, {0, 0});
        break;
    case 4007:
        ends = P > H + 10;
        if (!ends && source)
            state.copyToFrame({0, P}, {W, H - P}, *source, {0, P});
        break;
    case 4008:
        ends = P > H + 10;
        if (!ends && source)
            state.copyToFrame({0, 0}, {W, H - P}, *source, {0, 0});
        break;
    case 4009:
    case 4010:
        ends = P > 255;
        if (!ends && source) {
            const QRect whole(0, 0, W, H);
            const auto alpha = std::uint8_t(std::clamp(P, 0, 255));
            if (id == 4009)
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
