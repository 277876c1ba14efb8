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
    return mode == PictureMode::Picture || mode == PictureMode::Text ? &state.m_dcPage : nullptr;
}

// What an out-to-in shape shows over the page: the strip in mode 1, the page in mode 2.
inline const Surface* shrinkingSource(const TextEffectState& state)
{
    switch (state.m_effect.nPictureMode) {
    case PictureMode::Picture:
        return &state.m_dcStrip;
    case PictureMode::Text:
        return &state.m_dcPage;
    default:
        return nullptr;
    }
}

// The fill rule of an out-to-in polygon: winding in mode 1, alternate otherwise.
inline FillRule shrinkingRule(const TextEffectState& state)
{
    return state.m_effect.nPictureMode == PictureMode::Picture ? FillRule::Winding : FillRule::Alternate;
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

// When a shaped step's motion is complete and how its hold ends; a shape that kept its
// clip on the frame may drop it when the hold ends.
struct Reveal
{
    bool complete;
    HoldEnd end;
    bool clearClipAtHoldEnd = false;
};

// The parts every shaped step shares: the exit phase, the hold once the motion is
// complete, nothing to draw without a source or an area; otherwise draw(source, area).
template <typename Draw>
EffectNext revealStep(TextEffectState& state, const Reveal& reveal, const Surface* source, Draw&& draw)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    if (reveal.complete) {
        const EffectNext next = state.hold(reveal.end);
        if (reveal.clearClipAtHoldEnd && (next == EffectNext::Finish || state.m_bExitPhase))
            state.m_dcFrame.clearClip();
        return next;
    }
    const EffectArea area = EffectArea::of(state);
    if (!source || area.empty())
        return EffectNext::GoOn;
    draw(*source, area);
    return EffectNext::GoOn;
}

} // namespace RevealSteps
