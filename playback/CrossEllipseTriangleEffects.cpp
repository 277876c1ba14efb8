#include "CrossEllipseTriangleEffects.h"

#include "RevealSteps.h"

#include <algorithm>
#include <cmath>

namespace CrossEllipseTriangleEffects {

// Inside this namespace only: the files compiled after this one in a batch do not see it.
using namespace RevealSteps;

namespace {

// The cross completes over half the shorter side; the tall layout needs one pixel more.
bool crossComplete(const TextEffectState& state, const EffectArea& a)
{
    return a.wide ? pastBy(state, a.cy, 0) : pastBy(state, a.cx, 1);
}

} // namespace

EffectNext crossInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int n = std::min(state.m_nPos, a.shortHalf());
    return revealStep(state, {crossComplete(state, a), HoldEnd::FinishTextElseExit}, state.sourcePicture(),
                      [&](const Surface& source, const EffectArea&) {
                          // A vertical and a horizontal bar through the centre, each growing to both sides.
                          state.copyRectsInPlace({QRect(a.cx - n, 0, n, a.H), QRect(a.cx, 0, n, a.H),
                                                  QRect(0, a.cy - n, a.W, n), QRect(0, a.cy, a.W, n)},
                                                 source);
                      });
}

EffectNext crossOutToIn(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int n = std::min(state.m_nPos, a.shortHalf());
    return revealStep(
        state, {crossComplete(state, a), HoldEnd::FinishTextElseExit}, state.sourcePicture(),
        [&](const Surface& source, const EffectArea&) {
            // The arms of the cross grow thinner until nothing is left; the source's
            // background pixels are not copied.
            const QRect vertical = a.wide ? QRect(truncated(n * a.r), 0, truncated(a.W - 2 * n * a.r), a.H)
                                          : QRect(n, 0, a.W - 2 * n, a.H);
            const QRect horizontal = a.wide ? QRect(0, n, a.W, a.H - 2 * n)
                                            : QRect(0, truncated(n * a.r), a.W, truncated(a.H - 2 * n * a.r));
            state.fillFrameWithBackground();
            // Both bands come from the same point of one source: their order changes nothing.
            state.copyRectsInPlace({vertical, horizontal}, source, TextEffectState::Copy::Keyed);
        });
}

EffectNext ellipseInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    // Complete once the ellipse has covered the corners.
    const double D = std::sqrt(double(a.cy) * a.cy + double(a.cx) * a.cx);
    const Reveal reveal{P > D + 1 && P - D > state.m_nStep, HoldEnd::FinishTextElseExit, true};
    return revealStep(state, reveal, pageWhenShown(state), [&](const Surface& source, const EffectArea&) {
        copyThrough(
            state,
            a.wide
                ? Region::ellipse(truncated(a.cx - P * a.r), a.cy - P, truncated(a.cx + P * a.r), a.cy + P)
                : Region::ellipse(a.cx - P, truncated(a.cy - P * a.r), a.cx + P, truncated(a.cy + P * a.r)),
            source);
    });
}

EffectNext ellipseOutToIn(TextEffectState& state)
{
    // Through the clip the previous step left.
    state.copyWholeToFrame(state.m_dcPage);
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    const Reveal reveal{pastBy(state, a.shortHalf(), 1), HoldEnd::FinishTextElseExit, true};
    return revealStep(state, reveal, shrinkingSource(state), [&](const Surface& source, const EffectArea&) {
        // The ellipse inscribed in the area, shrinking toward the centre.
        copyThrough(state,
                    a.wide
                        ? Region::ellipse(truncated(P * a.r), P, truncated(2 * a.cx - P * a.r), 2 * a.cy - P)
                        : Region::ellipse(P, truncated(P * a.r), 2 * a.cx - P, truncated(2 * a.cy - P * a.r)),
                    source);
    });
}

EffectNext triangleInToOut(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    return revealStep(state, {pastBy(state, a.cx + a.cy, 1), HoldEnd::FinishTextElseExit},
                      pageWhenShown(state), [&](const Surface& source, const EffectArea&) {
                          const std::vector<QPoint> points =
                              a.wide ? std::vector<QPoint>{{a.cx, a.cy - P},
                                                           {truncated(a.cx + P * a.r), a.cy + P},
                                                           {truncated(a.cx - P * a.r), a.cy + P}}
                                     : std::vector<QPoint>{{a.cx, truncated(a.cy - P * a.r)},
                                                           {a.cx + P, truncated(a.cy + P * a.r)},
                                                           {a.cx - P, truncated(a.cy + P * a.r)}};
                          // The clip stays on the frame, also through the exit phase.
                          copyThrough(state, Region::polygon(points, FillRule::Alternate), source);
                      });
}

EffectNext triangleOutToIn(TextEffectState& state)
{
    // Through the clip the previous step left.
    state.copyWholeToFrame(state.m_dcPage);
    const EffectArea a = EffectArea::of(state);
    const int E = a.shortHalf();
    const int n = std::min(state.m_nPos, E);
    const Reveal reveal{pastBy(state, E, 0), HoldEnd::FinishTextElseExit, true};
    return revealStep(state, reveal, shrinkingSource(state), [&](const Surface& source, const EffectArea&) {
        // The largest upward triangle of the area (apex at the middle of the top edge, base on
        // the bottom edge), shrinking toward the centre.
        const std::vector<QPoint> points =
            a.wide ? std::vector<QPoint>{{a.cx, n},
                                         {truncated(2 * a.cx - n * a.r), 2 * a.cy - n},
                                         {truncated(n * a.r), 2 * a.cy - n}}
                   : std::vector<QPoint>{{a.cx, truncated(n * a.r)},
                                         {2 * a.cx - n, truncated(2 * a.cy - n * a.r)},
                                         {n, truncated(2 * a.cy - n * a.r)}};
        copyThrough(state, Region::polygon(points, shrinkingRule(state)), source);
    });
}

} // namespace CrossEllipseTriangleEffects
