#include "RadarEffects.h"

#include "EffectArea.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

struct Wedge
{
    QPoint a;
    QPoint b;
    QPoint c;
};

// The wedges of one step of the sweeps that turn several rays at once: each copied from the
// source row by row as its edges give it, straight into the frame, which draws what copying
// the source through each wedge as the frame's clip draws; the last wedge stays the clip.
// A step of narrow wedges so costs about its pixels, without a region, a clip and a clipped
// copy set up per wedge. A source that does not cover the area goes the way of the clip.
void wedges(TextEffectState& state, const Surface* source, std::initializer_list<Wedge> list)
{
    Surface& frame = state.m_dcFrame;
    const int right = std::min(state.clientWidth(), frame.width());
    const int bottom = std::min(state.clientHeight(), frame.height());
    const bool direct = source && right > 0 && bottom > 0 && source->format() == frame.format() &&
                        source->width() >= right && source->height() >= bottom;
    if (!direct) {
        for (const Wedge& w : list)
            state.copyThroughClip(Region::triangle(w.a, w.b, w.c), source);
        return;
    }
    uchar* const to = frame.image().bits();
    const auto toLine = std::size_t(frame.image().bytesPerLine());
    const uchar* const from = source->image().constBits();
    const auto fromLine = std::size_t(source->image().bytesPerLine());
    const auto copyRow = [&](int y, int x0, int x1) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, right);
        if (y < 0 || y >= bottom || x0 >= x1)
            return;
        const std::size_t offset = std::size_t(x0) * sizeof(std::uint32_t);
        std::memcpy(to + std::size_t(y) * toLine + offset, from + std::size_t(y) * fromLine + offset,
                    std::size_t(x1 - x0) * sizeof(std::uint32_t));
    };
    for (const Wedge& w : list) {
        if (!Region::triangleRows(w.a, w.b, w.c, copyRow))
            state.copyThroughClip(Region::triangle(w.a, w.b, w.c), source);
    }
    const Wedge& last = *(list.end() - 1);
    frame.setClip(Region::triangle(last.a, last.b, last.c));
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
    wedges(state, S,
           {{{0, 0}, {truncated(p * g.rx), 0}, g.M},
            {{W, 0}, {W, truncated(p * g.ry)}, g.M},
            {{W, H}, {truncated(W - p * g.rx), H}, g.M},
            {{0, H}, {0, truncated(H - p * g.ry)}, g.M}});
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
    wedges(state, S,
           {{{0, 0}, {0, truncated(p * g.ry)}, g.M},
            {{0, H}, g.M, {truncated(p * g.rx), H}},
            {{W, H}, {W, truncated(H - p * g.ry)}, g.M},
            {{W, 0}, {truncated(W - p * g.rx), 0}, g.M}});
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
    wedges(state, S,
           {{{0, 0}, {truncated(x), 0}, g.M},
            {{0, H2}, {0, truncated(H2 - y)}, g.M},
            {{W2, 0}, {truncated(W2 + x), 0}, g.M},
            {{W, 0}, {W, truncated(y)}, g.M},
            {{W, H2}, {W, truncated(H2 + y)}, g.M},
            {{W, H}, {truncated(W - x), H}, g.M},
            {{W2, H}, {truncated(W2 - x), H}, g.M},
            {{0, H}, {0, truncated(H - y)}, g.M}});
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
    wedges(state, S,
           {{{0, H2}, {0, truncated(H2 + y)}, g.M},
            {{0, 0}, {0, truncated(y)}, g.M},
            {{0, H}, {truncated(x), H}, g.M},
            {{W2, H}, {truncated(W2 + x), H}, g.M},
            {{W, H}, {W, truncated(H - y)}, g.M},
            {{W, H2}, {W, truncated(H2 - y)}, g.M},
            {{W, 0}, {truncated(W - x), 0}, g.M},
            {{W2, 0}, {truncated(W2 - x), 0}, g.M}});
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
