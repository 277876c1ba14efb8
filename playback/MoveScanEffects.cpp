#include "MoveScanEffects.h"

#include "PlaybackCodes.h"

#include <algorithm>

namespace {

// Where one step copies the source: target point, size and source point for the drawn
// extent n in an effect area of w by h.
struct Step
{
    QPoint to;
    QSize size;
    QPoint from;
};
using StepPlacement = Step (*)(int n, int w, int h);

struct Motion
{
    int extent;
    bool needsMargin; // complete only once the progress is a full step past the extent
    StepPlacement place;
    HoldEnd holdEnd;
};

EffectNext runMoveScan(TextEffectState& state, const Motion& motion)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const int pos = state.m_nPos;
    const bool complete =
        motion.needsMargin ? pos > motion.extent && pos - motion.extent > state.m_nStep : pos > motion.extent;
    if (complete)
        return state.hold(motion.holdEnd);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    const int n = std::min(pos, motion.extent);
    const Step step = motion.place(n, state.clientWidth(), state.clientHeight());
    state.copyToFrame(step.to, step.size, *source, step.from);
    return EffectNext::GoOn;
}

} // namespace

namespace MoveScanEffects {

EffectNext showStatic(TextEffectState& state)
{
    if (const Surface* source = state.sourcePicture())
        state.copyToFrame(QPoint(0, 0), state.m_rcWindow.size(), *source, QPoint(0, 0));
    // An item with a stay is held for it from its first tick and then ends without an exit
    // effect, so that the window's next item comes; one without a stay stays until it is
    // stopped. The preparing call (progress 0) is no tick.
    if (state.m_effect.nStay > 0 && state.m_nPos > 0 && state.holdTick())
        return EffectNext::Finish;
    return EffectNext::GoOn;
}

EffectNext moveLeft(TextEffectState& state)
{
    // A move to the left always leaves by moving on to the left.
    state.m_effect.nExitEffect = EffectId::MoveLeft;
    return runMoveScan(state, {state.m_rcWindow.width(), false,
                               [](int n, int w, int h) {
                                   return Step{{0, 0}, {w, h}, {n - w, 0}};
                               },
                               HoldEnd::ExitPhase});
}

EffectNext moveRight(TextEffectState& state)
{
    return runMoveScan(state, {state.clientWidth(), true,
                               [](int n, int w, int h) {
                                   return Step{{0, 0}, {w, h}, {w - n, 0}};
                               },
                               HoldEnd::ExitPhase});
}

EffectNext moveDown(TextEffectState& state)
{
    return runMoveScan(state, {state.clientHeight(), true,
                               [](int n, int w, int h) {
                                   return Step{{0, 0}, {w, h}, {0, h - n}};
                               },
                               HoldEnd::ExitPhase});
}

EffectNext moveUp(TextEffectState& state)
{
    return runMoveScan(state, {state.clientHeight(), true,
                               [](int n, int w, int h) {
                                   return Step{{0, 0}, {w, h}, {0, n - h}};
                               },
                               HoldEnd::ExitPhase});
}

EffectNext scanLeft(TextEffectState& state)
{
    return runMoveScan(state, {state.clientWidth(), true,
                               [](int n, int w, int h) {
                                   return Step{{w - n, 0}, {n, h}, {w - n, 0}};
                               },
                               HoldEnd::FinishTextElseExit});
}

EffectNext scanRight(TextEffectState& state)
{
    return runMoveScan(state, {state.clientWidth(), true,
                               [](int n, int, int h) {
                                   return Step{{0, 0}, {n, h}, {0, 0}};
                               },
                               HoldEnd::FinishTextElseExit});
}

EffectNext scanDown(TextEffectState& state)
{
    return runMoveScan(state, {state.clientHeight(), true,
                               [](int n, int w, int) {
                                   return Step{{0, 0}, {w, n}, {0, 0}};
                               },
                               HoldEnd::FinishTextElseExit});
}

EffectNext scanUp(TextEffectState& state)
{
    return runMoveScan(state, {state.clientHeight(), true,
                               [](int n, int w, int h) {
                                   return Step{{0, h - n}, {w, n}, {0, h - n}};
                               },
                               HoldEnd::FinishTextElseExit});
}

} // namespace MoveScanEffects
