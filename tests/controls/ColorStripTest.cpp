// The 60-pixel strip of a colour set: plain segments, and the gradient worked out between
// consecutive colours (values worked by hand from the strip's rules).
#include "ColorStrip.h"

#include <gtest/gtest.h>

namespace {

COLORSET set(BOOL gradient, std::int32_t mode, std::int32_t value, std::vector<COLORREF> colours)
{
    COLORSET s;
    s.bGradientTransition = gradient;
    s.nTransitionMode = mode;
    s.nTransitionValue = value;
    s.vecColors = std::move(colours);
    return s;
}

COLORREF grey(int level)
{
    return makeColourRef(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
}

} // namespace

TEST(ColorStrip, SevenPlainColoursGiveSevenEightPixelSegmentsAndLeaveFourPixels)
{
    const std::vector<COLORREF> colours = {0x000001, 0x000002, 0x000003, 0x000004,
                                           0x000005, 0x000006, 0x000007};
    const ColorStrip::Columns columns = ColorStrip::columns(set(0, 1, 8, colours));
    for (int x = 0; x < 56; ++x)
        EXPECT_EQ(columns[std::size_t(x)], colours[std::size_t(x / 8)]) << "x " << x;
    for (int x = 56; x < 60; ++x)
        EXPECT_FALSE(columns[std::size_t(x)]) << "x " << x;
    // No colours and more colours than pixels paint nothing.
    EXPECT_FALSE(ColorStrip::columns(set(0, 0, 0, {}))[0]);
    EXPECT_FALSE(ColorStrip::columns(set(0, 0, 0, std::vector<COLORREF>(61, 0x10)))[0]);
}

TEST(ColorStrip, PairsAddTheirColoursByIncrementOrByCount)
{
    // The default set's increment 8 from red to green: 255 / 8 rounded up.
    EXPECT_EQ(ColorStrip::pairColourCount(0x0000FF, 0x00FF00, 1, 8), 32);
    EXPECT_EQ(ColorStrip::pairColour(0x0000FF, 0x00FF00, 1, 8, 0), 0x0000FFu);
    EXPECT_EQ(ColorStrip::pairColour(0x0000FF, 0x00FF00, 1, 8, 1), 0x0008F7u);  // 255 - 8, 0 + 8
    EXPECT_EQ(ColorStrip::pairColour(0x0000FF, 0x00FF00, 1, 8, 31), 0x00F807u); // 255 - 248, 248
    // Equal colours add nothing; a value below 1 adds nothing.
    EXPECT_EQ(ColorStrip::pairColourCount(0x123456, 0x123456, 1, 8), 0);
    EXPECT_EQ(ColorStrip::pairColourCount(0x000000, 0xFFFFFF, 1, 0), 0);
    EXPECT_EQ(ColorStrip::pairColourCount(0x000000, 0xFFFFFF, 0, -3), 0);
    // By count: from black to white inclusive in four colours.
    ASSERT_EQ(ColorStrip::pairColourCount(0x000000, 0xFFFFFF, 0, 4), 4);
    EXPECT_EQ(ColorStrip::pairColour(0x000000, 0xFFFFFF, 0, 4, 1), grey(85));
    EXPECT_EQ(ColorStrip::pairColour(0x000000, 0xFFFFFF, 0, 4, 3), grey(255));
    // One colour per pair would divide by zero: it is the pair's first colour.
    EXPECT_EQ(ColorStrip::pairColour(0x000000, 0xFFFFFF, 0, 1, 0), grey(0));
    // The default set: 32 + 32 + 32 + 32 colours (every pair has a channel changing by 255).
    EXPECT_EQ(ColorStrip::gradientLength(defaultColorSet(QString())), 128);
}

TEST(ColorStrip, TheGradientListIsSpreadOverTheSixtyPixels)
{
    // 60 colours: one pixel each, grey level x at x.
    ColorStrip::Columns columns = ColorStrip::columns(set(1, 0, 60, {grey(0), grey(59)}));
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(columns[std::size_t(x)], grey(x)) << "x " << x;
    // 120 colours over two pairs: pixel x shows colour 2x + 1 (the last of its two).
    columns = ColorStrip::columns(set(1, 0, 60, {grey(0), grey(59), grey(118)}));
    for (int x = 0; x < 60; ++x) {
        const int j = 2 * x + 1;
        EXPECT_EQ(columns[std::size_t(x)], j < 60 ? grey(j) : grey(59 + (j - 60))) << "x " << x;
    }
    // 30 colours: two pixels each.
    columns = ColorStrip::columns(set(1, 0, 30, {grey(0), grey(29)}));
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(columns[std::size_t(x)], grey(x / 2)) << "x " << x;
}

TEST(ColorStrip, OneColourFillsTheStripAndHugeStepCountsStayCheap)
{
    const ColorStrip::Columns one = ColorStrip::columns(set(1, 1, 8, {0x336699}));
    for (const auto& column : one)
        EXPECT_EQ(column, 0x336699u);
    EXPECT_FALSE(ColorStrip::columns(set(1, 1, 8, {}))[30]);
    // Equal colours by increment: an empty gradient paints nothing.
    EXPECT_FALSE(ColorStrip::columns(set(1, 1, 8, {0x10, 0x10}))[0]);

    // A file may ask for two billion colours per pair: the strip still works out 60 of them.
    const COLORSET huge = set(1, 0, 0x7FFFFFFF, {grey(0), grey(255), grey(0)});
    EXPECT_EQ(ColorStrip::gradientLength(huge), 2 * std::int64_t(0x7FFFFFFF));
    const ColorStrip::Columns columns = ColorStrip::columns(huge);
    EXPECT_EQ(columns[0], grey(8));    // colour m / 60 of 255 steps: 8.5 truncated
    EXPECT_EQ(columns[29], grey(255)); // the end of the first pair
    EXPECT_EQ(columns[59], grey(0));   // the end of the second
}
