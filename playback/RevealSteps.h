#pragma once

#include "EffectArea.h"
#include "Region.h"

#include <utility>

// Steps the shaped reveals share. Owner thread of the window.
namespace RevealSteps {

// Picture content (modes 1 and 2) shows the page through an in-to-out shape.
inline const Surface* pageWhenShown(const TextEffectState& state)
{
    const int mode = state.m_effect.nPictureMode;
    return mode == 1 || mode == 2 ? &state.m_dcPage : nullptr;
}

// What an out-to-in shape shows over the page: the strip in mode 1, the page in mode 2.
inline const Surface* shrinkingSource(const TextEffectState& state)
{
    switch (state.m_effect.nPictureMode) {
    case 1:
        return &state.m_dcStrip;
    case 2:
        return &state.m_dcPage;
    default:
        return nullptr;
    }
}

// The fill rule of an out-to-in polygon: winding in mode 1, alternate otherwise.
inline FillRule shrinkingRule(const TextEffectState& state)
{
    return state.m_effect.nPictureMode == 1 ? FillRule::Winding : FillRule::Alternate;
}

// Copies the effect area of `source` whole into the frame through `shape`, which stays
// the frame's clip.
inline void copyThrough(TextEffectState& state, Region&& shape, const Surface& source)
{
    state.m_dcFrame.setClip(std::move(shape));
    state.copyWholeToFrame(source);
}

// A completion test: P is past `extent` by more than `beyond` and by more than a step.
inline bool pastBy(const TextEffectState& state, int extent, int beyond)
{
    return state.m_nPos > extent + beyond && state.m_nPos - extent > state.m_nStep;
}

} // namespace RevealSteps
