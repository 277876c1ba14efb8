#include "RadarEffects.h"

#include "EffectArea.h"

#include <initializer_list>

namespace {

// Which sweep counters an effect uses; the end of a cycle sets them back to 0.
enum class Counters
{
    None,
    A,
    AB,
    ABC,
};

// The area as the sweeps see it: the middle M and the speeds of a ray along a horizontal
// edge (rx) and a vertical one (ry), so that all rays of an effect reach their ends together.
struct Sweep
{
    EffectArea a;
    QPoint M;
    int L = 0; // the shorter side
    double rx = 1;
    double ry = 1;

    explicit Sweep(const TextEffectState& state) : a(EffectArea::of(state)), M(a.cx, a.cy)
    {
        L = a.wide ? a.H : a.W;
        if (!a.empty()) {
            rx = a.wide ? double(a.W) / a.H : 1.0;
            ry = a.wide ? 1.0 : double(a.H) / a.W;
        }
    }
};

// The source copied whole through one polygon wedge; the wedge stays the frame's clip.
void wedge(TextEffectState& state, std::initializer_list<QPoint> points, const Surface* source)
{
    state.copyThroughClip(Region::polygon(std::vector<QPoint>(points), FillRule::Alternate), source);
}

// The hold of a finished sweep; at its end the cycle starts again with the whole page
// (in RADAR_1 still through its last wedge).
EffectNext holdSweep(TextEffectState& state, Counters counters, bool keepClip)
{
    if (!state.holdTick())
        return EffectNext::Hold;
    state.m_nHoldCount = 0;
    if (counters != Counters::None)
        state.m_nSweepA = 0;
    if (counters == Counters::AB || counters == Counters::ABC)
        state.m_nSweepB = 0;
    if (counters == Counters::ABC)
        state.m_nSweepC = 0;
    if (!keepClip)
        state.m_dcFrame.clearClip();
    state.copyWholeToFrame(state.m_dcPage);
    return EffectNext::Hold;
}

} // namespace

namespace RadarEffects {

EffectNext radar1(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos, s = state.m_nStep;
    if (p >= 2 * W + 2 * H + s)
        return holdSweep(state, Counters::ABC, true);
    const Surface* S = state.sourcePicture();
    if (p <= W) {
        wedge(state, {{0, 0}, g.M, {p, 0}}, S);
    } else if (p <= W + H) {
        state.m_nSweepA += s;
        wedge(state, {{0, 0}, {W, 0}, {W, state.m_nSweepA}, g.M}, S);
    } else if (p <= 2 * W + H) {
        state.m_nSweepA = 0;
        state.m_nSweepB += s;
        wedge(state, {{0, 0}, {W, 0}, {W, H}, {W - state.m_nSweepB, H}, g.M}, S);
    } else {
        state.m_nSweepA = state.m_nSweepB = 0;
        state.m_nSweepC += s;
        wedge(state, {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, H - state.m_nSweepC}, g.M}, S);
    }
    return EffectNext::GoOn;
}

EffectNext radar2(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos, s = state.m_nStep;
    if (p >= 2 * H + 2 * W + s)
        return holdSweep(state, Counters::ABC, false);
    const Surface* S = state.sourcePicture();
    if (p <= H) {
        wedge(state, {{0, 0}, g.M, {0, p}}, S);
    } else if (p <= H + W) {
        state.m_nSweepA += s;
        wedge(state, {{0, 0}, {0, H}, {state.m_nSweepA, H}, g.M}, S);
    } else if (p <= 2 * H + W) {
        state.m_nSweepA = 0;
        state.m_nSweepB += s;
        wedge(state, {{0, 0}, {0, H}, {W, H}, {W, H - state.m_nSweepB}, g.M}, S);
    } else {
        state.m_nSweepA = state.m_nSweepB = 0;
        state.m_nSweepC += s;
        wedge(state, {{0, 0}, {0, H}, {W, H}, {W, 0}, {W - state.m_nSweepC, 0}, g.M}, S);
    }
    return EffectNext::GoOn;
}

EffectNext radar3(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos, s = state.m_nStep;
    if (p >= W + H + s)
        return holdSweep(state, Counters::A, false);
    const Surface* S = state.sourcePicture();
    if (p < W + s) {
        wedge(state, {{W, H}, {W - p, H}, g.M}, S);
        wedge(state, {{0, 0}, {p, 0}, g.M}, S);
    } else {
        state.m_nSweepA += s;
        const int a = state.m_nSweepA;
        wedge(state, {{0, H}, {0, H - a}, g.M}, S);
        wedge(state, {{W, 0}, {W, a}, g.M}, S);
    }
    return EffectNext::GoOn;
}

EffectNext radar4(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos, s = state.m_nStep;
    if (p >= W + H + s)
        return holdSweep(state, Counters::A, false);
    const Surface* S = state.sourcePicture();
    if (p < H + s) {
        wedge(state, {{W, H}, {W, H - p}, g.M}, S);
        wedge(state, {{0, 0}, {0, p}, g.M}, S);
    } else {
        state.m_nSweepA += s;
        const int a = state.m_nSweepA;
        wedge(state, {{W, 0}, {W - a, 0}, g.M}, S);
        wedge(state, {{0, H}, {a, H}, g.M}, S);
    }
    return EffectNext::GoOn;
}

EffectNext radar5(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos;
    if (p >= g.L + state.m_nStep)
        return holdSweep(state, Counters::None, false);
    if (g.a.empty())
        return EffectNext::GoOn;
    const Surface* S = state.sourcePicture();
    wedge(state, {{0, 0}, {truncated(p * g.rx), 0}, g.M}, S);
    wedge(state, {{W, 0}, {W, truncated(p * g.ry)}, g.M}, S);
    wedge(state, {{W, H}, {truncated(W - p * g.rx), H}, g.M}, S);
    wedge(state, {{0, H}, {0, truncated(H - p * g.ry)}, g.M}, S);
    return EffectNext::GoOn;
}

EffectNext radar6(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, p = state.m_nPos;
    if (p >= g.L + state.m_nStep)
        return holdSweep(state, Counters::None, false);
    if (g.a.empty())
        return EffectNext::GoOn;
    const Surface* S = state.sourcePicture();
    wedge(state, {{0, 0}, {0, truncated(p * g.ry)}, g.M}, S);
    wedge(state, {{0, H}, g.M, {truncated(p * g.rx), H}}, S);
    wedge(state, {{W, H}, {W, truncated(H - p * g.ry)}, g.M}, S);
    wedge(state, {{W, 0}, {truncated(W - p * g.rx), 0}, g.M}, S);
    return EffectNext::GoOn;
}

EffectNext radar7(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, W2 = g.a.cx, H2 = g.a.cy, p = state.m_nPos;
    if (p >= g.L / 2 + state.m_nStep)
        return holdSweep(state, Counters::None, false);
    if (g.a.empty())
        return EffectNext::GoOn;
    const Surface* S = state.sourcePicture();
    const double x = p * g.rx;
    const double y = p * g.ry;
    wedge(state, {{0, 0}, {truncated(x), 0}, g.M}, S);
    wedge(state, {{0, H2}, {0, truncated(H2 - y)}, g.M}, S);
    wedge(state, {{W2, 0}, {truncated(W2 + x), 0}, g.M}, S);
    wedge(state, {{W, 0}, {W, truncated(y)}, g.M}, S);
    wedge(state, {{W, H2}, {W, truncated(H2 + y)}, g.M}, S);
    wedge(state, {{W, H}, {truncated(W - x), H}, g.M}, S);
    wedge(state, {{W2, H}, {truncated(W2 - x), H}, g.M}, S);
    wedge(state, {{0, H}, {0, truncated(H - y)}, g.M}, S);
    return EffectNext::GoOn;
}

EffectNext radar8(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, W2 = g.a.cx, H2 = g.a.cy, p = state.m_nPos;
    if (p >= g.L / 2 + state.m_nStep)
        return holdSweep(state, Counters::None, false);
    if (g.a.empty())
        return EffectNext::GoOn;
    const Surface* S = state.sourcePicture();
    const double x = p * g.rx;
    const double y = p * g.ry;
    wedge(state, {{0, H2}, {0, truncated(H2 + y)}, g.M}, S);
    wedge(state, {{0, 0}, {0, truncated(y)}, g.M}, S);
    wedge(state, {{0, H}, {truncated(x), H}, g.M}, S);
    wedge(state, {{W2, H}, {truncated(W2 + x), H}, g.M}, S);
    wedge(state, {{W, H}, {W, truncated(H - y)}, g.M}, S);
    wedge(state, {{W, H2}, {W, truncated(H2 - y)}, g.M}, S);
    wedge(state, {{W, 0}, {truncated(W - x), 0}, g.M}, S);
    wedge(state, {{W2, 0}, {truncated(W2 - x), 0}, g.M}, S);
    return EffectNext::GoOn;
}

EffectNext topSplit(TextEffectState& state)
{
    const Sweep g(state);
    const int W = g.a.W, H = g.a.H, W2 = g.a.cx, p = state.m_nPos, s = state.m_nStep;
    if (p >= W + H + s)
        return holdSweep(state, Counters::AB, false);
    const Surface* S = state.sourcePicture();
    // The side rays move one pixel a call, whatever the step.
    if (p < W2 + s) {
        wedge(state, {{W2 - p, 0}, {W2 + p, 0}, g.M}, &state.m_dcStrip);
    } else if (p < W2 + H + s) {
        const int a = ++state.m_nSweepA;
        wedge(state, {{0, 0}, {0, a}, g.M}, S);
        wedge(state, {{W, 0}, {W, a}, g.M}, S);
    } else {
        state.m_nSweepA = 0;
        const int b = ++state.m_nSweepB;
        wedge(state, {{0, H}, {b, H}, g.M}, S);
        wedge(state, {{W, H}, {W - b, H}, g.M}, S);
    }
    return EffectNext::GoOn;
}

} // namespace RadarEffects
