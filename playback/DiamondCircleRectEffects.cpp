#include "DiamondCircleRectEffects.h"

#include "RevealSteps.h"

#include <algorithm>
#include <cmath>

using namespace RevealSteps;

namespace DiamondCircleRectEffects {

EffectNext diamondInToOut(TextEffectState& state)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    // Complete once the half-diagonal has passed cx + cy: the diamond covers the area.
    if (pastBy(state, a.cx + a.cy, 0))
        return state.hold(a.wide ? HoldEnd::ExitPhase : HoldEnd::FinishTextElseExit);
    const Surface* source = pageWhenShown(state);
    if (!source || a.empty())
        return EffectNext::GoOn;
    // The clip stays on the frame after the step.
    copyThrough(state,
                Region::polygon({{a.cx, a.cy - P}, {a.cx + P, a.cy}, {a.cx, a.cy + P}, {a.cx - P, a.cy}},
                                FillRule::Alternate),
                *source);
    return EffectNext::GoOn;
}

EffectNext diamondOutToIn(TextEffectState& state)
{
    state.copyWholeToFrame(state.m_dcPage);
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    if (pastBy(state, E, 0))
        return state.hold(HoldEnd::ExitPhase);
    const Surface* source = shrinkingSource(state);
    if (!source || a.empty())
        return EffectNext::GoOn;
    const int n = std::min(state.m_nPos, E);
    const std::vector<QPoint> points = a.wide ? std::vector<QPoint>{{a.cx, n},
                                                                    {truncated(2 * a.cx - n * a.r), a.cy},
                                                                    {a.cx, 2 * a.cy - n},
                                                                    {truncated(n * a.r), a.cy}}
                                              : std::vector<QPoint>{{a.cx, truncated(n * a.r)},
                                                                    {2 * a.cx - n, a.cy},
                                                                    {a.cx, truncated(2 * a.cy - n * a.r)},
                                                                    {n, a.cy}};
    copyThrough(state, Region::polygon(points, shrinkingRule(state)), *source);
    state.m_dcFrame.clearClip();
    return EffectNext::GoOn;
}

EffectNext circleInToOut(TextEffectState& state)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    bool complete = false;
    if (a.wide) {
        const double D = std::sqrt(double(a.cx) * a.cx + double(a.cy) * a.cy);
        complete = P > D + 1 && P - D > state.m_nStep;
    } else {
        complete = pastBy(state, a.cy, 0);
    }
    if (complete)
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = pageWhenShown(state);
    if (!source || a.empty())
        return EffectNext::GoOn;
    copyThrough(state, Region::ellipse(a.cx - P, a.cy - P, a.cx + P, a.cy + P), *source);
    state.m_dcFrame.clearClip();
    return EffectNext::GoOn;
}

EffectNext circleOutToIn(TextEffectState& state)
{
    state.copyWholeToFrame(state.m_dcPage);
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    // No margin of a step here.
    if (P > a.shortHalf() + 1)
        return state.hold(a.wide ? HoldEnd::ExitPhase : HoldEnd::FinishTextElseExit);
    const Surface* source = shrinkingSource(state);
    if (!source || a.empty())
        return EffectNext::GoOn;
    // A circle of radius (short side / 2) - P around the centre.
    copyThrough(state,
                a.wide ? Region::ellipse(a.cx - a.cy + P, P, a.cx + a.cy - P, 2 * a.cy - P)
                       : Region::ellipse(P, a.cy - a.cx + P, 2 * a.cx - P, a.cx + a.cy - P),
                *source);
    state.m_dcFrame.clearClip();
    return EffectNext::GoOn;
}

EffectNext rectInToOut(TextEffectState& state)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    if (pastBy(state, E, 1))
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source || a.empty())
        return EffectNext::GoOn;
    const int n = std::min(state.m_nPos, E);
    const QRect rect = a.wide ? QRect(truncated(a.cx - n * a.r), a.cy - n, truncated(2 * n * a.r), 2 * n)
                              : QRect(a.cx - n, truncated(a.cy - n * a.r), 2 * n, truncated(2 * n * a.r));
    state.copyToFrame(rect.topLeft(), rect.size(), *source, rect.topLeft());
    return EffectNext::GoOn;
}

EffectNext rectOutToIn(TextEffectState& state)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    if (pastBy(state, E, a.wide ? 0 : 1))
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source || a.empty())
        return EffectNext::GoOn;
    const int n = std::min(state.m_nPos, E);
    const QRect rect = a.wide ? QRect(truncated(n * a.r), n, truncated(a.W - 2 * n * a.r), a.H - 2 * n)
                              : QRect(n, truncated(n * a.r), a.W - 2 * n, truncated(a.H - 2 * n * a.r));
    state.fillFrameWithBackground();
    state.copyToFrame(rect.topLeft(), rect.size(), *source, rect.topLeft());
    return EffectNext::GoOn;
}

} // namespace DiamondCircleRectEffects
