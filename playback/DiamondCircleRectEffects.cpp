/*
 * The diamond, circle and rectangle reveals. Each step computes the area's centre and shape,
 * decides completion from m_nPos against a half size, and hands revealStep a source picture and a
 * drawing callback. In-to-out shapes grow from the centre. Out-to-in diamonds and circles first
 * copy m_dcPage whole into the frame and then draw a shape that shrinks toward the centre.
 * Diamonds and circles draw through a clip on the frame, while rectangles are copied directly.
 */
#include "DiamondCircleRectEffects.h"

#include "RevealSteps.h"

#include <algorithm>
#include <cmath>

namespace DiamondCircleRectEffects {

// Inside this namespace only: the files compiled after this one in a batch do not see it.
using namespace RevealSteps;

EffectNext diamondInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    // Complete once the half-diagonal has passed cx + cy: the diamond covers the area.
    const Reveal reveal{pastBy(state, a.cx + a.cy, 0),
                        a.wide ? HoldEnd::ExitPhase : HoldEnd::FinishTextElseExit};
    return revealStep(state, reveal, pageWhenShown(state), [&](const Surface& source, const EffectArea&) {
        // The clip stays on the frame after the step.
        copyThrough(state,
                    Region::polygon({{a.cx, a.cy - P}, {a.cx + P, a.cy}, {a.cx, a.cy + P}, {a.cx - P, a.cy}},
                                    FillRule::Alternate),
                    source);
    });
}

EffectNext diamondOutToIn(TextEffectState& state)
{
    state.copyWholeToFrame(state.m_dcPage);
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    // Capping at E stops the shrinking at the centre.
    const int n = std::min(state.m_nPos, E);
    return revealStep(state, {pastBy(state, E, 0), HoldEnd::ExitPhase}, shrinkingSource(state),
                      [&](const Surface& source, const EffectArea&) {
                          // The long axis moves r times as fast as the short one, so the diamond
                          // keeps the area's proportions while it shrinks.
                          const std::vector<QPoint> points =
                              a.wide ? std::vector<QPoint>{{a.cx, n},
                                                           {truncated(2 * a.cx - n * a.r), a.cy},
                                                           {a.cx, 2 * a.cy - n},
                                                           {truncated(n * a.r), a.cy}}
                                     : std::vector<QPoint>{{a.cx, truncated(n * a.r)},
                                                           {2 * a.cx - n, a.cy},
                                                           {a.cx, truncated(2 * a.cy - n * a.r)},
                                                           {n, a.cy}};
                          copyThrough(state, Region::polygon(points, shrinkingRule(state)), source);
                          // Unlike the growing diamond, this step clears the clip after drawing.
                          state.m_dcFrame.clearClip();
                      });
}

EffectNext circleInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    bool complete = false;
    if (a.wide) {
        // For example, cx = 100 and cy = 50 give D ≈ 111.8, so P must exceed 112.8 and pass D by
        // more than a step. Tall areas complete once P is past cy.
        const double D = std::sqrt(double(a.cx) * a.cx + double(a.cy) * a.cy);
        complete = P > D + 1 && P - D > state.m_nStep;
    } else {
        complete = pastBy(state, a.cy, 0);
    }
    return revealStep(state, {complete, HoldEnd::FinishTextElseExit}, pageWhenShown(state),
                      [&](const Surface& source, const EffectArea&) {
                          // A circle of radius P around the centre, the same in both layouts.
                          copyThrough(state, Region::ellipse(a.cx - P, a.cy - P, a.cx + P, a.cy + P), source);
                          state.m_dcFrame.clearClip();
                      });
}

EffectNext circleOutToIn(TextEffectState& state)
{
    state.copyWholeToFrame(state.m_dcPage);
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    // No margin of a step here.
    const Reveal reveal{P > a.shortHalf() + 1, a.wide ? HoldEnd::ExitPhase : HoldEnd::FinishTextElseExit};
    return revealStep(state, reveal, shrinkingSource(state), [&](const Surface& source, const EffectArea&) {
        // A circle of radius (short side / 2) - P around the centre.
        copyThrough(state,
                    a.wide ? Region::ellipse(a.cx - a.cy + P, P, a.cx + a.cy - P, 2 * a.cy - P)
                           : Region::ellipse(P, a.cy - a.cx + P, 2 * a.cx - P, a.cx + a.cy - P),
                    source);
        state.m_dcFrame.clearClip();
    });
}

EffectNext rectInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    const int n = std::min(state.m_nPos, E);
    // Copies a rectangle directly from the source picture, with no clip.
    return revealStep(state, {pastBy(state, E, 1), HoldEnd::FinishTextElseExit}, state.sourcePicture(),
                      [&](const Surface& source, const EffectArea&) {
                          // The rectangle is centred, with 2n on the short side and 2n * r on the
                          // long side.
                          const QRect rect =
                              a.wide
                                  ? QRect(truncated(a.cx - n * a.r), a.cy - n, truncated(2 * n * a.r), 2 * n)
                                  : QRect(a.cx - n, truncated(a.cy - n * a.r), 2 * n, truncated(2 * n * a.r));
                          state.copyToFrame(rect.topLeft(), rect.size(), source, rect.topLeft());
                      });
}

EffectNext rectOutToIn(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    const int n = std::min(state.m_nPos, E);
    // Tall areas need one pixel more than wide ones before completing.
    return revealStep(state, {pastBy(state, E, a.wide ? 0 : 1), HoldEnd::FinishTextElseExit},
                      state.sourcePicture(), [&](const Surface& source, const EffectArea&) {
                          const QRect rect =
                              a.wide
                                  ? QRect(truncated(n * a.r), n, truncated(a.W - 2 * n * a.r), a.H - 2 * n)
                                  : QRect(n, truncated(n * a.r), a.W - 2 * n, truncated(a.H - 2 * n * a.r));
                          // Filling the background first blanks whatever lies outside the
                          // rectangle as it shrinks each step.
                          state.fillFrameWithBackground();
                          state.copyToFrame(rect.topLeft(), rect.size(), source, rect.topLeft());
                      });
}

} // namespace DiamondCircleRectEffects
