// Effects whose drawing was made faster draw exactly what the plain form of their steps
// draws. The plain forms are kept here: each copies every cell or wedge of a step through
// its own clip, as the steps describe them. Both run from the same state at every tick of
// a played item (entry, hold, restart), and must leave the same frame, clip and progress.
// The states are compared, so the played windows keep no copy of the frames they present.
#include "DrawingObjects.h"
#include "EffectArea.h"
#include "EffectDriver.h"
#include "EffectSpeed.h"
#include "FadeChessboardEffects.h"
#include "GridMosaicEffects.h"
#include "PixelWords.h"
#include "RadarEffects.h"
#include "ZoomEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kCell = 32;
constexpr int kHalfCell = 16;
constexpr int kGridLines = 34;
constexpr int kFullCell = kCell + 1;

// Every cell of the 34-line grid, the hold tested after each even cell.
EffectNext plainChessboard(TextEffectState& state, bool horizontal)
{
    const Surface* source = state.sourcePicture();
    const int outerLines = horizontal ? kGridLines : kGridLines - 1;
    std::vector<QRect> cells;
    cells.reserve(std::size_t(2 * kGridLines * kGridLines));
    // The width of the edge cell of each inner line added since the last copy, -1 for none.
    std::array<int, kGridLines> edgeAdded;
    edgeAdded.fill(-1);
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    const auto cellAt = [horizontal, &area](int outer, int inner, int p) {
        return (horizontal ? QRect(outer, inner, p, kCell) : QRect(inner, outer, kCell, p)).intersected(area);
    };
    // Each cell on its own: keyed copies in place leave a pixel as one of them leaves it,
    // however they overlap, so an edge cell that every line adds again at the same width is
    // copied once. What a copy through a clip of the cells leaves, the frame's own clip
    // replaced and then cleared.
    const auto flush = [&] {
        if (source && !cells.empty()) {
            state.m_dcFrame.clearClip();
            for (const QRect& cell : cells)
                state.m_dcFrame.keyedCopyFrom(cell, *source, cell, state.m_effect.crBack);
        }
        cells.clear();
        edgeAdded.fill(-1);
    };
    for (int line = 0; line < outerLines; ++line) {
        const int outer = line * kCell;
        for (int k = 0; k < kGridLines; ++k) {
            const int inner = k * kCell;
            const int p = state.m_nPos;
            const auto add = [&cells](const QRect& cell) {
                if (!cell.isEmpty())
                    cells.push_back(cell);
            };
            if (k % 2 == 1) {
                add(cellAt(outer, inner, p));
                continue;
            }
            add(cellAt(outer - kHalfCell, inner, p));
            if (p >= kHalfCell && edgeAdded[std::size_t(k)] != p) {
                add(cellAt(0, inner, p));
                edgeAdded[std::size_t(k)] = p;
            }
            if (p < kFullCell)
                continue;
            if (!state.holdTick()) {
                state.m_nPos = p - 1;
                break;
            }
            state.m_nHoldCount = 0;
            flush();
            state.copyWholeToFrame(state.m_dcPage);
        }
    }
    flush();
    return EffectNext::GoOn;
}

using Step = std::function<EffectNext(TextEffectState&)>;

struct Case
{
    int id;
    Step fast;
    Step plain;
};

// Each wedge of a radar step copied through its own clip, one after the other; the hold
// at the end of a sweep is left to the effect itself.
EffectNext plainRadar(TextEffectState& state, int id, const Step& effect)
{
    const EffectArea a = EffectArea::of(state);
    const int W = a.W, H = a.H, W2 = a.cx, H2 = a.cy, p = state.m_nPos;
    const int L = a.wide ? H : W;
    const bool eight = id >= 4053;
    if (p >= (eight ? L / 2 : L) + state.m_nStep || a.empty())
        return effect(state);
    const double rx = a.wide ? double(W) / H : 1.0;
    const double ry = a.wide ? 1.0 : double(H) / W;
    const double x = p * rx, y = p * ry;
    const QPoint M(a.cx, a.cy);
    std::vector<std::vector<QPoint>> wedges;
    if (id == 4051)
        wedges = {{{0, 0}, {truncated(x), 0}, M},
                  {{W, 0}, {W, truncated(y)}, M},
                  {{W, H}, {truncated(W - x), H}, M},
                  {{0, H}, {0, truncated(H - y)}, M}};
    else if (id == 4052)
        wedges = {{{0, 0}, {0, truncated(y)}, M},
                  {{0, H}, M, {truncated(x), H}},
                  {{W, H}, {W, truncated(H - y)}, M},
                  {{W, 0}, {truncated(W - x), 0}, M}};
    else if (id == 4053)
        wedges = {{{0, 0}, {truncated(x), 0}, M},       {{0, H2}, {0, truncated(H2 - y)}, M},
                  {{W2, 0}, {truncated(W2 + x), 0}, M}, {{W, 0}, {W, truncated(y)}, M},
                  {{W, H2}, {W, truncated(H2 + y)}, M}, {{W, H}, {truncated(W - x), H}, M},
                  {{W2, H}, {truncated(W2 - x), H}, M}, {{0, H}, {0, truncated(H - y)}, M}};
    else
        wedges = {{{0, H2}, {0, truncated(H2 + y)}, M}, {{0, 0}, {0, truncated(y)}, M},
                  {{0, H}, {truncated(x), H}, M},       {{W2, H}, {truncated(W2 + x), H}, M},
                  {{W, H}, {W, truncated(H - y)}, M},   {{W, H2}, {W, truncated(H2 - y)}, M},
                  {{W, 0}, {truncated(W - x), 0}, M},   {{W2, 0}, {truncated(W2 - x), 0}, M}};
    const Surface* source = state.sourcePicture();
    for (const auto& wedge : wedges) {
        state.m_dcFrame.setClip(Region::polygon(wedge, FillRule::Alternate));
        if (source)
            state.copyWholeToFrame(*source);
    }
    return EffectNext::GoOn;
}

// A picture whose pixels tell their position, with every seventh pixel in the background
// colour (black), so that keyed copies leave some pixels out. Drawn once for each size: the
// items share its memory, which one that drew on it would copy first.
HBITMAP keyedPicture(const QSize& size)
{
    static std::map<std::pair<int, int>, Surface> drawn;
    const auto [known, isNew] = drawn.try_emplace({size.width(), size.height()}, size.width(), size.height());
    Surface& pixels = known->second;
    if (isNew)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                pixels.setPixel(x, y,
                                (x + 3 * y) % 7 == 0 ? 0
                                                     : pixelFromColourRef(makeColourRef(
                                                           std::uint8_t(x), std::uint8_t(y),
                                                           std::uint8_t(0x80 | (x >> 8) << 3 | y >> 8))));
    return DrawingObjects::adoptBitmap(std::make_shared<Surface>(pixels.image()));
}

::testing::AssertionResult sameState(const TextEffectState& fast, const TextEffectState& plain)
{
    if (fast.m_nPos != plain.m_nPos || fast.m_nHoldCount != plain.m_nHoldCount)
        return ::testing::AssertionFailure() << "progress " << fast.m_nPos << " hold " << fast.m_nHoldCount
                                             << ", wants " << plain.m_nPos << " hold " << plain.m_nHoldCount;
    if (fast.m_nSweepA != plain.m_nSweepA || fast.m_nSweepB != plain.m_nSweepB ||
        fast.m_nSweepC != plain.m_nSweepC)
        return ::testing::AssertionFailure() << "sweep counters differ";
    if (fast.m_dcFrame.clip() != plain.m_dcFrame.clip())
        return ::testing::AssertionFailure() << "the frame's clip differs";
    return PixelWords::same(fast.m_dcFrame.image(), plain.m_dcFrame.image());
}

using Change = std::function<void(TextEffectState&)>;

// Plays the item; before each tick both forms step a copy of the window's state (changed by
// `change` where given).
void expectSameSteps(const Case& c, const QSize& size, int mode, int stay, int ticks,
                     const Change& change = {})
{
    SCOPED_TRACE(EffectDriver::rowName(c.id, size, mode) + " stay " + std::to_string(stay));
    EffectDriver driver(size);
    driver.platform().keepPresentedFrames(false);
    driver.play(EffectDriver::pictureItem(c.id, mode, keyedPicture(size), stay));
    PixelWords::KeptImage fastFrame;
    PixelWords::KeptImage plainFrame;
    for (int tick = 1; tick <= ticks; ++tick) {
        const TextEffectState& live = driver.window().state();
        TextEffectState fast = live;
        fast.m_nStep = EffectSpeed::stepFor(fast.m_effect.nSpeed);
        fast.m_nPos += fast.m_nStep;
        if (const std::optional<int> scale = EffectSpeed::holdScaleFor(fast.m_effect.nSpeed))
            fast.m_nHoldScale = *scale;
        PixelWords::detachInto(fast.m_dcFrame.image(), fastFrame.image());
        if (change)
            change(fast);
        TextEffectState plain = fast;
        PixelWords::detachInto(plain.m_dcFrame.image(), plainFrame.image());
        c.fast(fast);
        c.plain(plain);
        ASSERT_TRUE(sameState(fast, plain)) << "tick " << tick << " from progress " << live.m_nPos;
        PixelWords::takeBack(fastFrame.image(), fast.m_dcFrame.image());
        PixelWords::takeBack(plainFrame.image(), plain.m_dcFrame.image());
        ASSERT_TRUE(driver.tick());
    }
}

const Case kChessboards[] = {
    {4045, FadeChessboardEffects::horizontalChessboard,
     [](TextEffectState& s) { return plainChessboard(s, true); }},
    {4046, FadeChessboardEffects::verticalChessboard,
     [](TextEffectState& s) { return plainChessboard(s, false); }},
};

TEST(EffectReference, ChessboardsDrawTheCellsOfTheWholeGrid)
{
    for (const Case& c : kChessboards) {
        for (const QSize size : {QSize(256, 64), QSize(70, 45), QSize(20, 300), QSize(1, 1), QSize(0, 0)})
            for (const int mode : {1, 2, 3})
                for (const int stay : {1, 3, 100})
                    expectSameSteps(c, size, mode, stay, 120);
        // Beyond the grid, into the hold, and through it (stay 1: whole from tick 33, the page
        // at tick 42; one board: the boards share the copy of their cells).
        expectSameSteps(c, QSize(1100, 1093), 1, 3, 40);
        if (c.id == 4045)
            expectSameSteps(c, QSize(1100, 1093), 1, 1, 44);
    }
}

// A chessboard's window ticks on by itself, its frame kept from tick to tick, so that a step
// may leave out the cells the frame holds already, growing or held; the plain form draws
// every cell on a copy of the window's state at every tick. Between ticks the window jumps
// to random progress (back, ahead, into the hold), and something else draws now on its
// frame, now on its page, which each step must notice.
TEST(EffectReference, ChessboardsTickingOnLeaveWhatEveryCellDrawnLeaves)
{
    std::mt19937 random(20240611);
    for (const Case& c : kChessboards) {
        for (const QSize size : {QSize(256, 64), QSize(70, 45), QSize(20, 300), QSize(1100, 1093)}) {
            for (const auto& [mode, stay] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{1, 40}}) {
                SCOPED_TRACE(EffectDriver::rowName(c.id, size, mode) + " stay " + std::to_string(stay));
                EffectDriver driver(size);
                driver.platform().keepPresentedFrames(false);
                driver.play(EffectDriver::pictureItem(c.id, mode, keyedPicture(size), stay));
                TextEffectState plain = driver.window().state();
                PixelWords::detach(plain.m_dcFrame.image());
                PixelWords::detach(plain.m_dcPage.image());
                PixelWords::detach(plain.m_dcStrip.image());
                const auto both = [&](const std::function<void(TextEffectState&)>& change) {
                    change(driver.window().state());
                    change(plain);
                };
                for (int tick = 1; tick <= 150; ++tick) {
                    const int dice = int(random() % 16);
                    if (dice == 0) {
                        const int progress = int(random() % 40);
                        both([progress](TextEffectState& s) { s.m_nPos = progress; });
                    } else if (dice == 3 || dice == 4 || dice == 5) {
                        const int ahead = 1 + int(random() % 3); // a step or a few beyond
                        both([ahead](TextEffectState& s) { s.m_nPos += ahead; });
                    } else if (dice == 1) {
                        const QRect spot(int(random() % 300), int(random() % 300), 40, 20);
                        both([spot](TextEffectState& s) {
                            s.m_dcFrame.fillRect(spot, makeColourRef(9, 9, 9));
                        });
                    } else if (dice == 2) {
                        const QRect spot(int(random() % 300), int(random() % 300), 25, 30);
                        both([spot](TextEffectState& s) {
                            s.m_dcPage.fillRect(spot, makeColourRef(1, 200, 3));
                            s.m_dcStrip.fillRect(spot, makeColourRef(1, 200, 3));
                        });
                    }
                    plain.m_nStep = EffectSpeed::stepFor(plain.m_effect.nSpeed);
                    plain.m_nPos += plain.m_nStep;
                    if (const std::optional<int> scale = EffectSpeed::holdScaleFor(plain.m_effect.nSpeed))
                        plain.m_nHoldScale = *scale;
                    c.plain(plain);
                    ASSERT_TRUE(driver.tick());
                    ASSERT_TRUE(sameState(driver.window().state(), plain))
                        << "tick " << tick << " dice " << dice;
                }
                for (Surface* picture : {&plain.m_dcFrame, &plain.m_dcPage, &plain.m_dcStrip})
                    PixelWords::keep(picture->image());
            }
        }
    }
}

Case radarCase(int id, EffectNext (*effect)(TextEffectState&))
{
    return {id, effect, [id, effect](TextEffectState& s) { return plainRadar(s, id, effect); }};
}

const Case kRadars[] = {
    radarCase(4051, RadarEffects::radar5),
    radarCase(4052, RadarEffects::radar6),
    radarCase(4053, RadarEffects::radar7),
    radarCase(4054, RadarEffects::radar8),
};

// The wedges of a radar step are copied row by row straight from their edges; the last
// wedge stays the frame's clip. Odd sizes put the middle off the centre of the area; mode 3
// has no source, and only the clips are left.
TEST(EffectReference, RadarsDrawEveryWedgeOfTheirSteps)
{
    for (const Case& c : kRadars) {
        for (const QSize size : {QSize(256, 64), QSize(255, 63), QSize(45, 70), QSize(33, 33), QSize(7, 3),
                                 QSize(1, 5), QSize(0, 0)})
            for (const int mode : {1, 2, 3})
                expectSameSteps(c, size, mode, 3, 150);
    }
}

// A source that does not reach over the whole area leaves the background where it ends, and
// one of another pixel format is made opaque: the wedges go through their clips there.
TEST(EffectReference, RadarsDrawSourcesThatDoNotMatchTheFrame)
{
    const Change shortPage = [](TextEffectState& s) {
        s.m_dcPage = Surface(s.m_dcPage.image().copy(0, 0, s.m_dcPage.width() - 5, s.m_dcPage.height() - 3));
    };
    const Change alphaPage = [](TextEffectState& s) {
        QImage page = s.m_dcPage.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        page.setPixel(2, 1, 0x40102030u); // partly transparent
        s.m_dcPage = Surface(page);
    };
    for (const Case& c : kRadars) {
        for (const QSize size : {QSize(64, 30), QSize(25, 40)}) {
            expectSameSteps(c, size, 1, 3, 60, shortPage);
            expectSameSteps(c, size, 1, 3, 60, alphaPage);
        }
    }
}

// The wedges of the radar sweeps go through one clipped copy limited to the wedge's bounds;
// the plain form copies the whole area through the clip.
TEST(EffectReference, ClippedCopiesChangeWhatTheWholeCopyChanges)
{
    for (const QSize size : {QSize(256, 64), QSize(45, 70)}) {
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(EffectDriver::rowName(4051, size, mode));
            EffectDriver driver(size);
            driver.platform().keepPresentedFrames(false);
            driver.play(EffectDriver::pictureItem(4051, mode, keyedPicture(size), 3));
            ASSERT_TRUE(driver.tickTo(5));
            const int W = size.width(), H = size.height();
            const QPoint M(W / 2, H / 2);
            std::vector<Region> clips = {
                Region::polygon({{0, 0}, M, {7, 0}}, FillRule::Alternate),
                Region::polygon({{W, H}, {W - 30, H}, M}, FillRule::Alternate),
                Region::polygon({{0, H / 2}, {0, H / 2 - 9}, M}, FillRule::Alternate),
                Region::polygon({{-20, -10}, {W + 40, 5}, {W / 3, H + 50}}, FillRule::Alternate),
                Region::polygon({{0, 0}, {W, 0}, {W, H}, {0, H}, {0, H - 5}, M}, FillRule::Alternate),
                Region::polygon({{W + 5, 0}, {W + 20, 0}, {W + 9, H}}, FillRule::Alternate), // off the area
                Region::ellipse(-5, 3, W - 2, H + 8),
                Region(),
            };
            for (std::size_t i = 0; i < clips.size(); ++i) {
                for (const bool withSource : {true, false}) {
                    TextEffectState fast = driver.window().state();
                    fast.m_dcFrame.image().detach();
                    TextEffectState plain = fast;
                    plain.m_dcFrame.image().detach();
                    const Surface* source = withSource ? fast.sourcePicture() : nullptr;
                    fast.copyThroughClip(Region(clips[i]), source);
                    plain.m_dcFrame.setClip(clips[i]);
                    if (withSource)
                        plain.copyWholeToFrame(*plain.sourcePicture());
                    EXPECT_TRUE(sameState(fast, plain))
                        << "clip " << i << (withSource ? "" : " without a source");
                }
            }
        }
    }
}

// Every pick of a mosaic step copies the cell it lands on, on its own; the hold and the
// exit phase are left to the effect itself.
EffectNext plainMosaic(TextEffectState& state, int cell, const Step& effect)
{
    const auto along = [cell](int side) { return side <= 0 ? 0 : (side + cell - 1) / cell; };
    const int cols = along(state.clientWidth());
    const int N = cols * along(state.clientHeight());
    if (state.m_bExitPhase || state.m_nPos >= N)
        return effect(state);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    std::vector<int> cells(std::size_t(N), 0);
    std::iota(cells.begin(), cells.end(), 0);
    for (int k = N - 1; k >= 1; --k) {
        const int r = state.m_cellPicker.pick(N);
        const int c = cells[std::size_t(r)];
        const QPoint at(c % cols * cell, c / cols * cell);
        state.copyToFrame(at, QSize(cell, cell), *source, at);
        cells[std::size_t(r)] = cells[std::size_t(k)];
    }
    return EffectNext::GoOn;
}

// Each column of a vertical grid step copied on its own; the hold and the exit phase are
// left to the effect itself.
EffectNext plainVerticalGrid(TextEffectState& state)
{
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int p = state.m_nPos;
    if (state.m_bExitPhase || (p > H && p - H > state.m_nStep))
        return GridMosaicEffects::verticalGrid(state);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    const int q = std::min(p, H);
    for (int x = 0; x < W; x += 16) {
        state.copyToFrame({x, 0}, {8, q + 1}, *source, {x, H - q});
        state.copyToFrame({x + 8, H - q}, {8, q}, *source, {x + 8, 0});
    }
    return EffectNext::GoOn;
}

// The page copied whole and the strip blended over it, for picture content; the rest is left
// to the effect itself.
EffectNext plainFadeOut(TextEffectState& state)
{
    const int p = state.m_nPos;
    if (state.m_bExitPhase || p > 255 || state.m_effect.nPictureMode != 1)
        return FadeChessboardEffects::fadeOut(state);
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    state.copyWholeToFrame(state.m_dcPage);
    state.m_dcFrame.blendFrom(area, state.m_dcStrip, area,
                              BlendFunction{std::uint8_t(std::max(p, 0)), false});
    return EffectNext::GoOn;
}

// The zoom that shrinks to the middle with picture content: the area filled with the
// background, then the page stretched into the step's rectangle, keyed by the background;
// the hold and the exit are left to the effect itself.
EffectNext plainZoomOutToIn(TextEffectState& state)
{
    const EffectArea a = EffectArea::of(state);
    const int P = state.m_nPos;
    const int E = (a.wide ? a.H : a.W) / 2;
    bool complete = P > E && P - E > state.m_nStep;
    if (!a.wide)
        complete = complete && P > a.W / 2 + 1;
    if (state.m_bExitPhase || complete || a.empty() || state.m_effect.nPictureMode != 1)
        return ZoomEffects::outToIn(state);
    const int n = std::min(P, a.W / 2);
    const QRect rect = a.wide ? QRect(truncated(n * a.r), n, truncated(a.W - 2 * n * a.r), a.H - 2 * n)
                              : QRect(n, truncated(n * a.r), a.W - 2 * n, truncated(a.H - 2 * n * a.r));
    state.fillFrameWithBackground();
    state.m_dcFrame.keyedCopyFrom(rect, state.m_dcPage, QRect(0, 0, a.W, a.H), state.m_effect.crBack);
    return EffectNext::GoOn;
}

// What a test changes in both copies of the state before their step.
enum class Setting
{
    AsPlayed,
    Clipped,       // a clip on the frame
    SmallerSource, // a page that leaves a margin right and below the effect area uncovered
    ShorterSource, // a page as wide as the area and less high
    OtherFormat,   // a frame with alpha over an opaque page
    FixedPicks,    // mosaic picks from a sequence of the test's own
    MixedStrip,    // a strip of mixed pixels (with picture content it is otherwise blank)
    MixedAlpha,    // frame, page and a mixed strip all with alpha
};

// A picture of mixed pixels, alpha included, unlike the page's.
Surface mixedPicture(const QSize& size, Surface::Format format)
{
    Surface picture(size.width(), size.height(), format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const std::uint32_t mixed = (std::uint32_t(x) * 37u + std::uint32_t(y) * 101u + 7u) * 2654435761u;
            picture.image().setPixel(x, y, format == Surface::Format::Opaque ? mixed | 0xFF000000u : mixed);
        }
    return picture;
}

void expectSameStepsIn(const Case& c, const QSize& size, int mode, Setting setting, int ticks)
{
    SCOPED_TRACE(EffectDriver::rowName(c.id, size, mode) + " setting " + std::to_string(int(setting)));
    EffectDriver driver(size);
    driver.platform().keepPresentedFrames(false);
    if (setting == Setting::FixedPicks)
        driver.window().state().m_cellPicker.setSource(
            [i = 0](int count) mutable { return (i++ * 7) % (count + 3) - 1; }); // some outside [0, count)
    driver.play(EffectDriver::pictureItem(c.id, mode, keyedPicture(size), 1));
    PixelWords::KeptImage fastFrame;
    PixelWords::KeptImage plainFrame;
    for (int tick = 1; tick <= ticks; ++tick) {
        const TextEffectState& live = driver.window().state();
        TextEffectState fast = live;
        fast.m_nStep = EffectSpeed::stepFor(fast.m_effect.nSpeed);
        fast.m_nPos += fast.m_nStep;
        const auto pageOf = [&live](int width, int height) {
            Surface page(std::max(width, 0), std::max(height, 0));
            page.copyFrom(0, 0, page.width(), page.height(), live.m_dcPage, 0, 0);
            return page;
        };
        switch (setting) {
        case Setting::Clipped:
            fast.m_dcFrame.setClip(Region::ellipse(-3, 2, size.width() - 5, size.height() + 4));
            break;
        case Setting::SmallerSource:
            fast.m_dcPage = pageOf(size.width() - 13, size.height() - 5);
            break;
        case Setting::ShorterSource:
            fast.m_dcPage = pageOf(size.width(), size.height() - 5);
            break;
        case Setting::OtherFormat:
            fast.m_dcFrame =
                Surface(live.m_dcFrame.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
            break;
        case Setting::MixedStrip:
            fast.m_dcStrip = mixedPicture(live.m_dcStrip.rect().size(), Surface::Format::Opaque);
            break;
        case Setting::MixedAlpha:
            fast.m_dcFrame =
                Surface(live.m_dcFrame.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
            fast.m_dcPage =
                Surface(live.m_dcPage.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
            fast.m_dcStrip = mixedPicture(live.m_dcStrip.rect().size(), Surface::Format::PremultipliedArgb);
            break;
        default:
            break;
        }
        PixelWords::detachInto(fast.m_dcFrame.image(), fastFrame.image());
        TextEffectState plain = fast;
        PixelWords::detachInto(plain.m_dcFrame.image(), plainFrame.image());
        c.fast(fast);
        c.plain(plain);
        ASSERT_TRUE(sameState(fast, plain)) << "tick " << tick << " from progress " << live.m_nPos;
        PixelWords::takeBack(fastFrame.image(), fast.m_dcFrame.image());
        PixelWords::takeBack(plainFrame.image(), plain.m_dcFrame.image());
        if (!driver.tick())
            return; // the item has ended
    }
}

const Setting kOtherSettings[] = {Setting::Clipped, Setting::SmallerSource, Setting::ShorterSource,
                                  Setting::OtherFormat};

// A mosaic step marks its cells in one list and copies them row by row (from the pictures'
// memory where it can); the plain form copies each picked cell on its own.
TEST(EffectReference, MosaicsCopyEveryPickedCell)
{
    const Case mosaics[] = {
        {4039, GridMosaicEffects::mosaicSmall,
         [](TextEffectState& s) { return plainMosaic(s, 12, GridMosaicEffects::mosaicSmall); }},
        {4040, GridMosaicEffects::mosaicMiddle,
         [](TextEffectState& s) { return plainMosaic(s, 24, GridMosaicEffects::mosaicMiddle); }},
        {4041, GridMosaicEffects::mosaicLarge,
         [](TextEffectState& s) { return plainMosaic(s, 48, GridMosaicEffects::mosaicLarge); }},
    };
    for (const Case& c : mosaics) {
        for (const QSize size :
             {QSize(256, 64), QSize(255, 63), QSize(7, 3), QSize(50, 97), QSize(1, 1), QSize(0, 0)})
            for (const int mode : {1, 2, 3})
                expectSameStepsIn(c, size, mode, Setting::AsPlayed, 200);
        for (const Setting setting : kOtherSettings)
            for (const QSize size : {QSize(255, 63), QSize(50, 97)})
                expectSameStepsIn(c, size, 1, setting, 60);
        expectSameStepsIn(c, QSize(255, 63), 1, Setting::FixedPicks, 60);
        // Pictures beyond the caches go in whole rows.
        for (const QSize size : {QSize(701, 377), QSize(512, 512)})
            for (const int mode : {1, 2})
                expectSameStepsIn(c, size, mode, Setting::AsPlayed, 6);
        expectSameStepsIn(c, QSize(701, 377), 1, Setting::FixedPicks, 3);
    }
}

// The vertical grid copies its columns row by row (from the pictures' memory where it
// can); the plain form copies each column on its own.
TEST(EffectReference, VerticalGridCopiesEveryColumn)
{
    const Case grid{4037, GridMosaicEffects::verticalGrid, plainVerticalGrid};
    for (const QSize size :
         {QSize(256, 64), QSize(255, 63), QSize(7, 3), QSize(21, 45), QSize(1, 1), QSize(0, 0)})
        for (const int mode : {1, 2, 3})
            expectSameStepsIn(grid, size, mode, Setting::AsPlayed, 120);
    for (const Setting setting : kOtherSettings)
        for (const QSize size : {QSize(255, 63), QSize(21, 45)})
            expectSameStepsIn(grid, size, 1, setting, 80);
}

// The fade out of picture content blends the strip over the page straight into the frame
// (where it can); the plain form copies the page and blends the strip over the copy. Every
// alpha from 1 to 255 is drawn.
TEST(EffectReference, FadeOutBlendsTheStripOverThePage)
{
    const Case fade{4044, FadeChessboardEffects::fadeOut, plainFadeOut};
    for (const QSize size : {QSize(256, 64), QSize(255, 63), QSize(7, 3), QSize(1, 1), QSize(0, 0)})
        for (const int mode : {1, 2, 3})
            expectSameStepsIn(fade, size, mode, Setting::AsPlayed, 300);
    for (const Setting setting : {Setting::MixedStrip, Setting::MixedAlpha})
        for (const QSize size : {QSize(255, 63), QSize(13, 5)})
            expectSameStepsIn(fade, size, 1, setting, 300);
    for (const Setting setting : kOtherSettings)
        expectSameStepsIn(fade, QSize(37, 21), 1, setting, 300);
}

// The zoom to the middle fills around its rectangle and stretches the page plainly into it
// where a keyed pixel would show the background it has itself.
TEST(EffectReference, ZoomOutToInStretchesThePageOverItsBackground)
{
    const Case zoom{4014, ZoomEffects::outToIn, plainZoomOutToIn};
    for (const QSize size :
         {QSize(256, 64), QSize(255, 63), QSize(64, 200), QSize(7, 3), QSize(1, 1), QSize(0, 0)})
        expectSameStepsIn(zoom, size, 1, Setting::AsPlayed, 200);
    for (const Setting setting : kOtherSettings)
        for (const QSize size : {QSize(37, 21), QSize(21, 37)})
            expectSameStepsIn(zoom, size, 1, setting, 60);
    expectSameStepsIn(zoom, QSize(37, 21), 1, Setting::MixedAlpha, 60);
}

// The cells of a chessboard step go one by one without a clip on the frame, and through
// one clip of them all where the frame has a clip of its own.
TEST(EffectReference, ChessboardsDrawTheirCellsWithAClipAndOtherPictures)
{
    for (const Case& c : kChessboards)
        for (const Setting setting : kOtherSettings)
            for (const QSize size : {QSize(255, 63), QSize(70, 45)})
                expectSameStepsIn(c, size, 1, setting, 120);
}

} // namespace
