#include "DiagonalMoveEffects.h"

#include "EffectArea.h"

#include <algorithm>

namespace {

// The source point of the picture for the drawn extent n: the picture's top-left corner
// stands at minus this point in the frame.
using SourcePoint = QPoint (*)(const EffectArea& area, int n);

struct Diagonal
{
    SourcePoint wide;
    SourcePoint tall;
    bool marginAtLeastStep; // complete once P - E >= S; otherwise once P - E > S
    HoldEnd wideEnd;
    HoldEnd tallEnd;
    int tallHoldScale; // 0: the speed's hold scale
};

EffectNext runDiagonal(TextEffectState& state, const Diagonal& diagonal)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const EffectArea area = EffectArea::of(state);
    // The progress runs over the shorter side; the longer one moves faster by r.
    const int E = area.wide ? area.H : area.W;
    const int P = state.m_nPos;
    const int margin = P - E;
    const bool complete =
        P > E && (diagonal.marginAtLeastStep ? margin >= state.m_nStep : margin > state.m_nStep);
    if (complete) {
        const HoldEnd end = area.wide ? diagonal.wideEnd : diagonal.tallEnd;
        const int scale = !area.wide && diagonal.tallHoldScale ? diagonal.tallHoldScale : state.m_nHoldScale;
        return state.hold(end, scale);
    }
    const Surface* source = state.sourcePicture();
    if (!source || area.empty())
        return EffectNext::GoOn;
    const int n = std::min(P, E);
    const QPoint from = (area.wide ? diagonal.wide : diagonal.tall)(area, n);
    state.copyToFrame(QPoint(0, 0), QSize(area.W, area.H), *source, from);
    return EffectNext::GoOn;
}

} // namespace

namespace DiagonalMoveEffects {

EffectNext fromTopLeft(TextEffectState& state)
{
    return runDiagonal(state,
                       {[](const EffectArea& a, int n) { return QPoint(truncated(a.W - n * a.r), a.H - n); },
                        [](const EffectArea& a, int n) { return QPoint(a.W - n, truncated(a.H - n * a.r)); },
                        true, HoldEnd::ExitPhase, HoldEnd::FinishTextElseExit, 0});
}

EffectNext fromTopRight(TextEffectState& state)
{
    // Held in a tall area by a fixed scale of 300 in place of the speed's.
    return runDiagonal(state,
                       {[](const EffectArea& a, int n) { return QPoint(truncated(n * a.r - a.W), a.H - n); },
                        [](const EffectArea& a, int n) { return QPoint(n - a.W, truncated(a.H - n * a.r)); },
                        true, HoldEnd::FinishTextElseExit, HoldEnd::FinishTextElseExit, 300});
}

EffectNext fromBottomLeft(TextEffectState& state)
{
    return runDiagonal(state,
                       {[](const EffectArea& a, int n) { return QPoint(truncated(a.W - n * a.r), n - a.H); },
                        [](const EffectArea& a, int n) { return QPoint(a.W - n, truncated(n * a.r - a.H)); },
                        false, HoldEnd::FinishTextElseExit, HoldEnd::FinishTextElseExit, 0});
}

EffectNext fromBottomRight(TextEffectState& state)
{
    return runDiagonal(state,
                       {[](const EffectArea& a, int n) { return QPoint(truncated(n * a.r - a.W), n - a.H); },
                        [](const EffectArea& a, int n) { return QPoint(n - a.W, truncated(n * a.r - a.H)); },
                        false, HoldEnd::FinishTextElseExit, HoldEnd::FinishTextElseExit, 0});
}

} // namespace DiagonalMoveEffects
