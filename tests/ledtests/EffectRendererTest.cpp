/*
 * Tests EffectRenderer::drawFrame, which paints a whole Surface for one record at one tick. The
 * tests cover flash, gradient schemes, stack, rotate, symmetric, diffuse and move, and records
 * without step or colours. Most tests fill the surface with kMarker first, so "draws nothing"
 * shows as the marker left in every pixel. Colours are read back with colourAt and compared as
 * COLORREF values.
 */
#include "EffectRenderer.h"

#include "Surface.h"
#include "TestColours.h"

#include <gtest/gtest.h>

namespace {

// None of the effects here draws this colour, so an untouched pixel is told apart from a drawn
// one.
constexpr COLORREF kMarker = 0x123456;

EFFECTPARAM effectOf(std::int32_t kind, int step, std::vector<COLORREF> keys)
{
    // Fields not set here keep EFFECTPARAM's defaults.
    EFFECTPARAM effect;
    effect.nEffectKind = kind;
    effect.nStep = step;
    effect.vecKeyColors = std::move(keys);
    return effect;
}

Surface markedSurface(int width, int height)
{
    Surface surface(width, height);
    surface.fill(kMarker);
    return surface;
}

bool filledWith(const Surface& surface, COLORREF colour)
{
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.colourAt(x, y) != colour)
                return false;
    return true;
}

// Every pixel of rows [top, top + height) has the colour.
bool bandIs(const Surface& surface, int top, int height, COLORREF colour)
{
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.colourAt(x, y) != colour)
                return false;
    return true;
}

// The cases fit the key index (tick / step) mod 3. Tick 9 gives 0 (red), 10 gives 1 (green), and
// 30 gives 3 mod 3 = 0, back to red.
TEST(EffectRenderer, FlashChangesColourEveryStepTicksInKeyOrder)
{
    const EFFECTPARAM effect =
        effectOf(EffectRenderer::Flash, 10, {TestColours::kRed, TestColours::kGreen, TestColours::kBlue});
    const std::vector<std::pair<std::uint32_t, COLORREF>> ticks = {
        {1, TestColours::kRed},    {9, TestColours::kRed},   {10, TestColours::kGreen},
        {19, TestColours::kGreen}, {20, TestColours::kBlue}, {29, TestColours::kBlue},
        {30, TestColours::kRed}};
    Surface surface = markedSurface(8, 4);
    for (const auto& [tick, colour] : ticks) {
        EffectRenderer::drawFrame(surface, effect, tick);
        EXPECT_TRUE(filledWith(surface, colour)) << "tick " << tick;
    }
}

// With the gradient on, the flash takes its colours from vecTransColors. A single one leaves the
// marker. With two, tick 1 / step 1 = 1 picks blue.
TEST(EffectRenderer, FlashWithTransitionColoursNeedsTwoOfThem)
{
    EFFECTPARAM effect = effectOf(EffectRenderer::Flash, 1, {TestColours::kRed});
    effect.bGradientTransition = 1;
    effect.vecTransColors = {TestColours::kGreen};
    Surface surface = markedSurface(4, 4);
    EffectRenderer::drawFrame(surface, effect, 1);
    EXPECT_TRUE(filledWith(surface, kMarker));
    effect.vecTransColors = {TestColours::kGreen, TestColours::kBlue};
    EffectRenderer::drawFrame(surface, effect, 1);
    EXPECT_TRUE(filledWith(surface, TestColours::kBlue));
}

TEST(EffectRenderer, GradientSchemes)
{
    struct Case
    {
        int scheme;
        std::uint32_t tick;
        COLORREF colour;
    };
    // Scheme 0 is grey equal to tick mod 256 (tick 5 → 050505). Scheme 2 works in 256-tick bands.
    // Tick 300 is 44 into band 1, so red is 255 − 44 = 211 (D3). Tick 1100 is 76 into band 4, so
    // red is 76 (4C).
    const std::vector<Case> cases = {
        {0, 5, 0x050505},    {0, 256, 0x000000}, // black to white, wrapping
        {1, 1, 0x0000FE},    {1, 255, 0x000000}, {1, 256, 0x00FF00},
        {1, 512, 0xFF0000},  {1, 768, 0x0000FF}, {2, 44, 0x002CFF}, // band 0: red 255, green rising
        {2, 300, 0x00FFD3},                                         // band 1: red falling, green 255
        {2, 1100, 0xFF004C},                                        // band 4: blue 255, red rising
    };
    for (const Case& c : cases) {
        EFFECTPARAM effect = effectOf(EffectRenderer::Gradient, 1, {});
        effect.nColorScheme = c.scheme;
        Surface surface = markedSurface(4, 4);
        EffectRenderer::drawFrame(surface, effect, c.tick);
        EXPECT_TRUE(filledWith(surface, c.colour))
            << "scheme " << c.scheme << " tick " << c.tick << " got " << std::hex << surface.colourAt(0, 0);
    }
    EFFECTPARAM user = effectOf(EffectRenderer::Gradient, 2, {TestColours::kRed, TestColours::kGreen});
    user.nColorScheme = 4;
    Surface surface = markedSurface(4, 4);
    // Scheme 4 follows the flash rule: tick 3 / step 2 = 1 picks the second key, green.
    EffectRenderer::drawFrame(surface, user, 3);
    EXPECT_TRUE(filledWith(surface, TestColours::kGreen)) << "the user's colours as the flash shows them";
    user.nColorScheme = 3;
    surface.fill(kMarker);
    EffectRenderer::drawFrame(surface, user, 3);
    EXPECT_TRUE(filledWith(surface, kMarker)) << "scheme 3 does not occur and draws nothing";
}

TEST(EffectRenderer, StackPilesBandsAtTheBottomAndStartsAgainShifted)
{
    // H 40, step 10: 5 rows (the fifth below the screen), 15 ticks per pile.
    const EFFECTPARAM effect =
        effectOf(EffectRenderer::Stack, 10, {TestColours::kRed, TestColours::kGreen, TestColours::kBlue});
    Surface surface(20, 40);
    EffectRenderer::drawFrame(surface, effect, 1);
    EXPECT_TRUE(bandIs(surface, 10, 10, TestColours::kRed)) << "the first band falls";
    EXPECT_TRUE(bandIs(surface, 0, 10, TestColours::kBlack));
    EXPECT_TRUE(bandIs(surface, 20, 20, TestColours::kBlack));

    EffectRenderer::drawFrame(surface, effect, 9);
    EXPECT_TRUE(bandIs(surface, 0, 10, TestColours::kBlue)) << "the third band starts at the top";
    EXPECT_TRUE(bandIs(surface, 10, 20, TestColours::kBlack));
    // At tick 9, rows 10–29 are black.
    EXPECT_TRUE(bandIs(surface, 30, 10, TestColours::kGreen)) << "the second band lies on the pile";

    EffectRenderer::drawFrame(surface, effect, 15);
    // At tick 15 the pile starts again with its colour index shifted by five. 5 mod 3 keys = 2
    // gives blue first.
    EXPECT_TRUE(bandIs(surface, 0, 10, TestColours::kBlue)) << "a new pile, colours shifted by five";
    EXPECT_TRUE(bandIs(surface, 10, 30, TestColours::kBlack));
}

TEST(EffectRenderer, StackTurnsToItsSide)
{
    // Tick 9 as above: falling band blue at the top, the pile green at the bottom. Stacking
    // right puts the pile on the right and the falling band on the left.
    EFFECTPARAM effect =
        effectOf(EffectRenderer::Stack, 10, {TestColours::kRed, TestColours::kGreen, TestColours::kBlue});
    // At this angle the bands move across the x axis, so each probe column must be one colour from
    // top to bottom.
    effect.dAngle = 1.57079632675;
    Surface surface(20, 40);
    EffectRenderer::drawFrame(surface, effect, 9);
    for (int y : {0, 20, 39}) {
        EXPECT_EQ(surface.colourAt(0, y), TestColours::kBlue) << y;
        EXPECT_EQ(surface.colourAt(4, y), TestColours::kBlue) << y;
        EXPECT_EQ(surface.colourAt(10, y), TestColours::kBlack) << y;
        EXPECT_EQ(surface.colourAt(15, y), TestColours::kGreen) << y;
        EXPECT_EQ(surface.colourAt(19, y), TestColours::kGreen) << y;
    }
    // At this angle the pile forms at the top (green rows 0–9) and the falling band is at the
    // bottom.
    effect.dAngle = 3.1415926535; // stack up
    EffectRenderer::drawFrame(surface, effect, 9);
    EXPECT_TRUE(bandIs(surface, 0, 10, TestColours::kGreen));
    EXPECT_TRUE(bandIs(surface, 30, 10, TestColours::kBlue));
}

TEST(EffectRenderer, RotateQuartersMoveOneSlicePerTick)
{
    EFFECTPARAM effect =
        effectOf(EffectRenderer::Rotate, 90,
                 {TestColours::kRed, TestColours::kGreen, TestColours::kBlue, TestColours::kWhite});
    effect.bClockwise = 1;
    Surface surface(20, 20);
    struct Probe
    {
        int x;
        int y;
    };
    // The probes are the centres of the four quarters of the 20×20 surface.
    const Probe topRight{15, 5}, bottomRight{15, 15}, bottomLeft{5, 15}, topLeft{5, 5};
    auto at = [&](Probe p) { return surface.colourAt(p.x, p.y); };
    EffectRenderer::drawFrame(surface, effect, 10);
    EXPECT_EQ(at(topRight), TestColours::kBlue);
    EXPECT_EQ(at(bottomRight), TestColours::kGreen);
    EXPECT_EQ(at(bottomLeft), TestColours::kRed);
    EXPECT_EQ(at(topLeft), TestColours::kWhite);
    EffectRenderer::drawFrame(surface, effect, 11);
    EXPECT_EQ(at(topRight), TestColours::kWhite);
    // From tick 10 to 11 each colour moves one quarter clockwise. For example, blue moves from
    // top-right to bottom-right.
    EXPECT_EQ(at(bottomRight), TestColours::kBlue) << "clockwise: each colour moved one quarter on";
    EXPECT_EQ(at(bottomLeft), TestColours::kGreen);
    EXPECT_EQ(at(topLeft), TestColours::kRed);
}

TEST(EffectRenderer, SymmetricAndDiffuseStartWithOneRingAtTheCentre)
{
    EFFECTPARAM bars = effectOf(EffectRenderer::Symmetric, 4, {TestColours::kRed});
    Surface surface(40, 20);
    surface.fill(TestColours::kBlack);
    EffectRenderer::drawFrame(surface, bars, 1);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(surface.colourAt(x, 10), x >= 16 && x < 24 ? TestColours::kRed : TestColours::kBlack)
            << "a bar 2s wide at the centre, x " << x;
    EXPECT_EQ(surface.colourAt(20, 0), TestColours::kRed);
    EXPECT_EQ(surface.colourAt(20, 19), TestColours::kRed);

    EFFECTPARAM square = effectOf(EffectRenderer::Diffuse, 4, {TestColours::kGreen});
    square.bDiffuseOut = 1;
    Surface canvas(40, 40);
    canvas.fill(TestColours::kBlack);
    EffectRenderer::drawFrame(canvas, square, 1);
    // The outward square at tick 1 covers 16–23 on both axes around the centre (20, 20). Pixels 15
    // and 24 stay black.
    EXPECT_EQ(canvas.colourAt(20, 20), TestColours::kGreen);
    EXPECT_EQ(canvas.colourAt(16, 16), TestColours::kGreen);
    EXPECT_EQ(canvas.colourAt(23, 23), TestColours::kGreen);
    EXPECT_EQ(canvas.colourAt(15, 20), TestColours::kBlack);
    EXPECT_EQ(canvas.colourAt(24, 20), TestColours::kBlack);
}

TEST(EffectRenderer, MoveStripesTravelInTheirDirection)
{
    EFFECTPARAM effect = effectOf(EffectRenderer::Move, 2, {TestColours::kRed, TestColours::kGreen});
    // An angle of 0 moves right. Stripes are step pixels wide, and each tick moves them one step.
    effect.dAngle = 0.0; // right
    Surface before(30, 10);
    Surface after(30, 10);
    EffectRenderer::drawFrame(before, effect, 5);
    EffectRenderer::drawFrame(after, effect, 6);
    for (int x = 0; x < 30; ++x) {
        if (x + 4 < 30) {
            EXPECT_NE(before.colourAt(x, 0), before.colourAt(x + 2, 0)) << "stripes two pixels wide, x " << x;
            EXPECT_EQ(before.colourAt(x, 0), before.colourAt(x + 4, 0)) << "two colours in turn, x " << x;
        }
        EXPECT_TRUE(before.colourAt(x, 0) == TestColours::kRed ||
                    before.colourAt(x, 0) == TestColours::kGreen)
            << x;
        EXPECT_EQ(before.colourAt(x, 9), before.colourAt(x, 0)) << "vertical stripes, x " << x;
        if (x >= 2) {
            // Row 5 after one tick equals row 5 before, shifted two pixels right.
            EXPECT_EQ(after.colourAt(x, 5), before.colourAt(x - 2, 5)) << "moved one stripe right, x " << x;
        }
    }
}

TEST(EffectRenderer, RecordsWithoutStepOrColoursDrawNothing)
{
    const std::int32_t kinds[] = {EffectRenderer::Move,
                                  EffectRenderer::Stack,
                                  EffectRenderer::Gradient,
                                  EffectRenderer::Diffuse,
                                  EffectRenderer::Rotate,
                                  EffectRenderer::Symmetric,
                                  4999};
    for (std::int32_t kind : kinds) {
        // Step 0 and negative steps draw nothing for every listed kind, and so does the unknown
        // kind 4999.
        for (int step : {0, -3}) {
            EFFECTPARAM effect = effectOf(kind, step, {TestColours::kRed});
            // Scheme 4 makes the gradient use the key colours, so it takes the same path as the
            // other kinds.
            effect.nColorScheme = 4;
            Surface surface = markedSurface(16, 12);
            EffectRenderer::drawFrame(surface, effect, 7);
            EXPECT_TRUE(filledWith(surface, kMarker)) << "kind " << kind << " step " << step;
        }
        if (kind == EffectRenderer::Gradient)
            continue; // its fixed schemes need no colours
        EFFECTPARAM empty = effectOf(kind, 5, {});
        Surface surface = markedSurface(16, 12);
        EffectRenderer::drawFrame(surface, empty, 7);
        // The rings have no colour to take and are black; the other kinds draw nothing.
        const bool rings = kind == EffectRenderer::Diffuse || kind == EffectRenderer::Symmetric;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_TRUE(surface.colourAt(x, y) == kMarker ||
                            (rings && surface.colourAt(x, y) == TestColours::kBlack))
                    << "kind " << kind << " without colours at " << x << "," << y;
    }
    Surface surface = markedSurface(16, 12);
    // Flash is the only kind that paints black with step 0, rather than leaving the surface.
    EffectRenderer::drawFrame(surface, effectOf(EffectRenderer::Flash, 0, {TestColours::kRed}), 7);
    EXPECT_TRUE(filledWith(surface, TestColours::kBlack)) << "a flash without step shows black";
}

} // namespace
