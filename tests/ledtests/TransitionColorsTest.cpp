/*
 * Checks how TransitionColors expands key colours into transition colours, and the helpers around
 * that expansion. build works either by a per-channel difference (any mode other than 0) or by a
 * colour count per pair of keys (mode 0). valueFromText and indexOfValue map list item text to
 * values and values to item positions. toColorSet and applyColorSet move the key colours and the
 * three transition numbers between an EFFECTPARAM and a saved COLORSET. build is checked for exact
 * sequences and for degenerate input, gradientSequence for the single-key case, and applyColorSet
 * for rebuilding the transitions on load.
 */
#include "TransitionColors.h"
#include "TestColours.h"

#include <gtest/gtest.h>

using TransitionColors::build;

namespace {

// In COLORREF's 0x00BBGGRR layout, 0x00FFFF sets red and green to 255 and blue to 0.
constexpr COLORREF kYellow = 0x00FFFF;
// Four consecutive pairs, each with a largest channel change of 255. By difference 8 each pair
// yields 32 colours (128 in all), and by count 16 each yields 16 (64 in all).
const std::vector<COLORREF> kDesignerKeys = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue,
                                             kYellow, TestColours::kWhite};

// Grey g in every channel.
constexpr COLORREF grey(int g)
{
    // Multiplying by 0x010101 copies g into each of the three byte lanes, so grey(0x20) is
    // 0x202020. g must stay within 0..255, or it spills into the next channel.
    return COLORREF(g) * 0x010101u;
}

} // namespace

TEST(TransitionColors, ByDifferenceStepsUpToTheNextKeyColour)
{
    // Black to white by 32: D = 255, ceil(255 / 32) = 8 colours; the step is 255 / (255 / 32)
    // = 32, and white itself is not included.
    EXPECT_EQ(build({TestColours::kBlack, TestColours::kWhite}, 1, 32),
              (std::vector<COLORREF>{grey(0x00), grey(0x20), grey(0x40), grey(0x60), grey(0x80), grey(0xA0),
                                     grey(0xC0), grey(0xE0)}));

    // Red to green by 8: 32 colours, red falling and green rising by 8.
    const std::vector<COLORREF> redGreen = build({TestColours::kRed, TestColours::kGreen}, 1, 8);
    ASSERT_EQ(redGreen.size(), 32u);
    // The first colour is the first key itself, pure red.
    EXPECT_EQ(redGreen.front(), 0x0000FFu);
    // Step 1: red falls from 255 to 247 (0xF7) and green rises from 0 to 8, giving 0x0008F7.
    EXPECT_EQ(redGreen[1], 0x0008F7u);
    // The last colour is step 31: green is 31 * 8 = 248 (0xF8) and red is 255 - 248 = 7, so green
    // itself is never reached.
    EXPECT_EQ(redGreen.back(), 0x00F807u);

    // Channels keep their own steps: to r 100, g 50 by 32, D = 100 gives 4 colours with r
    // stepping 32 and g 16.
    EXPECT_EQ(build({TestColours::kBlack, 0x003264}, 1, 32),
              (std::vector<COLORREF>{0x000000, 0x001020, 0x002040, 0x003060}));

    // The designer's five colours by 8: 32 a pair; the next pair starts at its key colour.
    const std::vector<COLORREF> designer = build(kDesignerKeys, 1, 8);
    ASSERT_EQ(designer.size(), 128u);
    EXPECT_EQ(designer[1], 0x0008F7u);
    // Index 32 is the first colour of the second pair, green to blue, and it is green itself.
    EXPECT_EQ(designer[32], TestColours::kGreen);
    // The last pair, yellow to white, stops one step short of white: blue 31 * 8 = 248 (0xF8) with
    // red and green at 255.
    EXPECT_EQ(designer.back(), 0xF8FFFFu);
}

TEST(TransitionColors, ByCountGivesThatManyColoursFromKeyToKey)
{
    // Black to white by 16: steps of 255 / 15 = 17, white included.
    std::vector<COLORREF> greys;
    // By count, both ends are keys, so the step is 255 / (16 - 1) = 17 and the last grey is 17 *
    // 15 = 255.
    for (int k = 0; k < 16; ++k)
        greys.push_back(grey(17 * k));
    EXPECT_EQ(build({TestColours::kBlack, TestColours::kWhite}, 0, 16), greys);

    // The designer's five colours by 16: 64 colours, a shared key colour twice in a row.
    const std::vector<COLORREF> designer = build(kDesignerKeys, 0, 16);
    ASSERT_EQ(designer.size(), 64u);
    // Index 15 ends the red-to-green pair on green, and index 16 starts the green-to-blue pair on
    // the same green.
    EXPECT_EQ(designer[15], TestColours::kGreen);
    EXPECT_EQ(designer[16], TestColours::kGreen);
    EXPECT_EQ(designer.back(), TestColours::kWhite);
}

TEST(TransitionColors, DegenerateKeysAndValues)
{
    // mode 0 is by count and any other mode is by difference; value is the count or the step.
    // Every case except the equal pair by count yields at most its first key: a zero step, a count
    // below 1, a single key or a count of 1 << 21 = 2097152 gives nothing or only the start.
    const struct
    {
        const char* name;
        std::vector<COLORREF> keys;
        int mode;
        int value;
        std::vector<COLORREF> expected;
    } cases[] = {
        {"equal pair by difference", {TestColours::kBlue, TestColours::kBlue}, 1, 8, {}},
        {"equal pair by count",
         {TestColours::kBlue, TestColours::kBlue},
         0,
         3,
         {TestColours::kBlue, TestColours::kBlue, TestColours::kBlue}},
        {"one key colour", {TestColours::kRed}, 1, 8, {}},
        {"no key colour", {}, 0, 16, {}},
        {"difference 0", {TestColours::kBlack, TestColours::kWhite}, 1, 0, {}},
        {"count below 1", {TestColours::kBlack, TestColours::kWhite}, 0, -4, {}},
        {"count 1: the first colour alone",
         {TestColours::kBlack, TestColours::kWhite},
         0,
         1,
         {TestColours::kBlack}},
        {"a mode other than 0 is by difference",
         {TestColours::kBlack, TestColours::kWhite},
         7,
         128,
         {grey(0), grey(128)}},
        {"a count past the limit builds nothing", {TestColours::kBlack, TestColours::kWhite}, 0, 1 << 21, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build(c.keys, c.mode, c.value), c.expected) << c.name;

    // Unlike build, which returns nothing for one key, gradientSequence returns that key alone.
    EXPECT_EQ(TransitionColors::gradientSequence({TestColours::kRed}, 1, 8),
              std::vector<COLORREF>{TestColours::kRed})
        << "one key colour stands alone with transitions on";
    // With two keys it agrees with build: black to white by 32 gives the same eight greys.
    EXPECT_EQ(TransitionColors::gradientSequence({TestColours::kBlack, TestColours::kWhite}, 1, 32).size(),
              8u);
}

TEST(TransitionColors, ListItemsAndTheirValues)
{
    // valueFromText reads the item text as a decimal number.
    EXPECT_EQ(TransitionColors::valueFromText(QStringLiteral("8")), 8);
    EXPECT_EQ(TransitionColors::valueFromText(QStringLiteral("256")), 256);
    // Empty text, text that is not a number and a number too large for an item all give 0.
    EXPECT_EQ(TransitionColors::valueFromText(QString()), 0);
    EXPECT_EQ(TransitionColors::valueFromText(QStringLiteral("abc")), 0);
    EXPECT_EQ(TransitionColors::valueFromText(QStringLiteral("99999999999")), 0) << "too large for an item";

    // indexOfValue returns the item's position in the mode's list, or -1 when that list does not
    // offer the value. By difference, 1 is item 0, 8 item 5 and 32 item 9, while 6 is absent; by
    // count, 16 is item 0 and 256 item 4, while 8 is absent.
    EXPECT_EQ(TransitionColors::indexOfValue(1, 1), 0);
    EXPECT_EQ(TransitionColors::indexOfValue(1, 8), 5);
    EXPECT_EQ(TransitionColors::indexOfValue(1, 32), 9);
    EXPECT_EQ(TransitionColors::indexOfValue(1, 6), -1);
    EXPECT_EQ(TransitionColors::indexOfValue(0, 16), 0);
    EXPECT_EQ(TransitionColors::indexOfValue(0, 256), 4);
    EXPECT_EQ(TransitionColors::indexOfValue(0, 8), -1);
}

TEST(TransitionColors, ColourSetsKeepTheKeysAndTheThreeNumbers)
{
    EFFECTPARAM effect;
    effect.bGradientTransition = 1;
    effect.nTransitionMode = 0;
    effect.nTransitionValue = 64;
    effect.vecKeyColors = {TestColours::kRed, TestColours::kGreen};
    // The transition colours are set to something that differs from the keys, so that the check
    // against vecColors below shows which list is saved.
    effect.vecTransColors = {TestColours::kWhite};
    const COLORSET saved = TransitionColors::toColorSet(effect, QStringLiteral("颜色2"));
    EXPECT_EQ(saved.bGradientTransition, 1);
    EXPECT_EQ(saved.nTransitionMode, 0);
    EXPECT_EQ(saved.nTransitionValue, 64);
    // The set keeps the key colours, not the transition colours.
    EXPECT_EQ(saved.vecColors, effect.vecKeyColors);
    EXPECT_EQ(saved.strName, QStringLiteral("颜色2"));

    // Loading: transitions rebuilt from the set's own numbers, or none with its flag off; a
    // value the lists do not offer still builds.
    const struct
    {
        // Each case gives the colours applyColorSet should rebuild from the set's own flag, mode
        // and value.
        const char* name;
        COLORSET set;
        std::vector<COLORREF> transitions;
    } cases[] = {
        {"flag off", {0, 1, 8, {TestColours::kBlack, TestColours::kWhite}, QStringLiteral("a")}, {}},
        {"by difference 6",
         {1, 1, 6, {TestColours::kBlack, 0x00000C}, QStringLiteral("b")},
         {0x000000, 0x000006}},
        {"by count",
         {1, 0, 2, {TestColours::kBlack, TestColours::kWhite}, QStringLiteral("c")},
         {TestColours::kBlack, TestColours::kWhite}},
        {"one colour", {1, 1, 8, {TestColours::kBlue}, QStringLiteral("d")}, {TestColours::kBlue}},
    };
    for (const auto& c : cases) {
        // Each case starts from effect, whose transitions hold white, so an empty expectation
        // shows that applyColorSet replaces the old transitions rather than keeping them.
        EFFECTPARAM loaded = effect;
        TransitionColors::applyColorSet(c.set, loaded);
        EXPECT_EQ(loaded.bGradientTransition, c.set.bGradientTransition) << c.name;
        EXPECT_EQ(loaded.nTransitionMode, c.set.nTransitionMode) << c.name;
        EXPECT_EQ(loaded.nTransitionValue, c.set.nTransitionValue) << c.name;
        EXPECT_EQ(loaded.vecKeyColors, c.set.vecColors) << c.name;
        EXPECT_EQ(loaded.vecTransColors, c.transitions) << c.name;
    }
}
