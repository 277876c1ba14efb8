#include "Surface.h"
#include "PictureMemory.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kSentinel = 0xFF123456u;

// A surface whose pixel (x, y) is 0xFF000000 | (y << 8) | x: every pixel names its origin.
Surface numbered(int width, int height)
{
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.setPixel(x, y, 0xFF000000u | std::uint32_t(y << 8) | std::uint32_t(x));
    return s;
}

Surface filled(int width, int height, std::uint32_t pixel, Surface::Format format = Surface::Format::Opaque)
{
    Surface s(width, height, format);
    s.image().fill(pixel);
    return s;
}

std::uint32_t origin(int x, int y)
{
    return 0xFF000000u | std::uint32_t(y << 8) | std::uint32_t(x);
}

} // namespace

TEST(SurfaceCopy, CopiesTheRectangleExactly)
{
    const Surface source = numbered(8, 6);
    Surface target = filled(10, 10, kSentinel);
    target.copyFrom(2, 3, 4, 2, source, 1, 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(target.pixel(x, y), inside ? origin(x - 1, y - 1) : kSentinel) << x << "," << y;
        }
}

TEST(SurfaceCopy, SourcePartlyOutsideLeavesThoseDestinationPixels)
{
    const Surface source = numbered(4, 4);
    Surface target = filled(6, 6, kSentinel);
    // Source rectangle (-1, -1) .. (3, 5): its first row and column and its last row lie outside.
    target.copyFrom(1, 1, 4, 6, source, -1, -1);
    EXPECT_EQ(target.pixel(1, 1), kSentinel); // from source (-1, -1)
    EXPECT_EQ(target.pixel(2, 1), kSentinel); // from source (0, -1)
    EXPECT_EQ(target.pixel(1, 2), kSentinel); // from source (-1, 0)
    EXPECT_EQ(target.pixel(2, 2), origin(0, 0));
    EXPECT_EQ(target.pixel(4, 5), origin(2, 3));
    EXPECT_EQ(target.pixel(0, 0), kSentinel); // outside the destination rectangle
}

TEST(SurfaceCopy, DestinationPartlyOutsideWritesOnlyInside)
{
    const Surface source = numbered(5, 5);
    Surface target = filled(3, 3, kSentinel);
    target.copyFrom(-2, -1, 5, 5, source, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), origin(2, 1));
    EXPECT_EQ(target.pixel(2, 2), origin(4, 3));
    target.copyFrom(100, 100, 5, 5, source, 0, 0); // wholly outside: nothing
    target.copyFrom(0, 0, -3, 2, source, 0, 0);    // negative size: nothing
    EXPECT_EQ(target.pixel(0, 0), origin(2, 1));
}

TEST(SurfaceCopy, OverlappingCopyWithinOneSurfaceReadsTheOriginal)
{
    Surface s = numbered(6, 1);
    s.copyFrom(1, 0, 5, 1, s, 0, 0);
    const std::vector<int> expected{0, 0, 1, 2, 3, 4};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(s.pixel(x, 0), origin(expected[std::size_t(x)], 0)) << x;
}

TEST(SurfaceCopy, OpaqueTargetStaysOpaqueWhenCopyingAlphaPixels)
{
    const Surface source = filled(2, 2, 0x40102030u, Surface::Format::PremultipliedArgb);
    Surface target(2, 2);
    target.copyFrom(0, 0, 2, 2, source, 0, 0);
    EXPECT_EQ(target.pixel(1, 1), 0xFF102030u);
}

TEST(SurfaceStretch, EachPixelTakesTheSourcePixelUnderItsCentre)
{
    struct Case
    {
        int sourceWidth;
        int targetWidth;
        std::vector<int> expectedColumns; // floor((i + 0.5) * source / target)
    };
    const Case cases[] = {
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},
        {8, 3, {1, 4, 6}},
        {2, 4, {0, 0, 1, 1}},
        {5, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Surface source = numbered(c.sourceWidth, 2);
        Surface target = filled(c.targetWidth, 1, kSentinel);
        target.stretchFrom(QRect(0, 0, c.targetWidth, 1), source, QRect(0, 0, c.sourceWidth, 2));
        for (int x = 0; x < c.targetWidth; ++x)
            EXPECT_EQ(target.pixel(x, 0), origin(c.expectedColumns[std::size_t(x)], 1))
                << c.sourceWidth << "->" << c.targetWidth << " at " << x;
    }
}

TEST(SurfaceStretch, EdgePixelsOfAnEnlargedPictureAndItsClipping)
{
    const Surface source = numbered(4, 4);
    Surface target = filled(16, 16, kSentinel);
    target.stretchFrom(QRect(0, 0, 16, 16), source, QRect(0, 0, 4, 4));
    EXPECT_EQ(target.pixel(0, 0), origin(0, 0));
    EXPECT_EQ(target.pixel(3, 3), origin(0, 0));
    EXPECT_EQ(target.pixel(4, 0), origin(1, 0));
    EXPECT_EQ(target.pixel(15, 15), origin(3, 3));
    EXPECT_EQ(target.pixel(12, 15), origin(3, 3));
    EXPECT_EQ(target.pixel(11, 15), origin(2, 3));

    // Source half outside on the left: the left half of the target keeps its pixels.
    Surface half = filled(8, 1, kSentinel);
    half.stretchFrom(QRect(0, 0, 8, 1), source, QRect(-2, 0, 4, 1));
    EXPECT_EQ(half.pixel(3, 0), kSentinel);
    EXPECT_EQ(half.pixel(4, 0), origin(0, 0));
    EXPECT_EQ(half.pixel(7, 0), origin(1, 0));
}

TEST(SurfaceKeyedCopy, PixelsOfTheKeyColourAreNotCopied)
{
    const COLORREF key = makeColourRef(0x11, 0x22, 0x33); // pixel 0x112233
    Surface source = numbered(4, 1);
    source.setPixel(1, 0, 0xFF112233u);
    source.setPixel(2, 0, 0x00112233u); // same colour, other top byte: still the key
    Surface target = filled(4, 1, kSentinel);
    target.keyedCopyFrom(QRect(0, 0, 4, 1), source, QRect(0, 0, 4, 1), key);
    EXPECT_EQ(target.pixel(0, 0), origin(0, 0));
    EXPECT_EQ(target.pixel(1, 0), kSentinel);
    EXPECT_EQ(target.pixel(2, 0), kSentinel);
    EXPECT_EQ(target.pixel(3, 0), origin(3, 0));

    // Stretched: each key pixel leaves its whole block.
    Surface wide = filled(8, 1, kSentinel);
    wide.keyedCopyFrom(QRect(0, 0, 8, 1), source, QRect(0, 0, 4, 1), key);
    EXPECT_EQ(wide.pixel(1, 0), origin(0, 0));
    EXPECT_EQ(wide.pixel(2, 0), kSentinel);
    EXPECT_EQ(wide.pixel(5, 0), kSentinel);
    EXPECT_EQ(wide.pixel(6, 0), origin(3, 0));
}

// A clip of many narrow spans makes short runs: each copies its own pixels, whatever its
// length, and nothing on either side.
TEST(SurfaceKeyedCopy, ShortRunsCopyTheirOwnPixelsOnly)
{
    const COLORREF key = makeColourRef(0x11, 0x22, 0x33);
    Surface source = numbered(40, 1);
    source.setPixel(5, 0, 0xFF112233u);
    for (int length = 1; length <= 19; ++length) {
        SCOPED_TRACE(length);
        Surface target = filled(40, 1, kSentinel);
        target.setClip(Region::rectangle(3, 0, 3 + length, 1));
        target.keyedCopyFrom(QRect(0, 0, 40, 1), source, QRect(0, 0, 40, 1), key);
        for (int x = 0; x < 40; ++x) {
            const bool copied = x >= 3 && x < 3 + length && x != 5;
            ASSERT_EQ(target.pixel(x, 0), copied ? origin(x, 0) : kSentinel) << x;
        }
    }
}

// Near equal sizes a scaled row is copied in long runs of consecutive source columns, far
// from them it is gathered pixel by pixel; both give every pixel the source pixel under
// its centre, leave key pixels and respect the clip.
TEST(SurfaceKeyedCopy, ScaledRowsFollowTheCentreRuleInRunsAndGathered)
{
    const COLORREF key = makeColourRef(0x11, 0x22, 0x33);
    Surface source = numbered(100, 6);
    for (int x = 0; x < 100; x += 7)
        source.setPixel(x, 3, 0xFF112233u);
    for (const int width : {97, 100, 60, 30, 180, 7}) {
        SCOPED_TRACE(width);
        Surface target = filled(200, 3, kSentinel);
        target.setClip(Region::rectangle(5, 0, 190, 3));
        target.keyedCopyFrom(QRect(0, 0, width, 3), source, QRect(0, 0, 100, 6), key);
        for (int y = 0; y < 3; ++y) {
            const int row = 2 * y + 1; // (2 y + 1) * 6 / (2 * 3)
            for (int x = 0; x < 200; ++x) {
                const int column = (2 * x + 1) * 100 / (2 * width);
                const bool copied = x >= 5 && x < 190 && x < width && !(row == 3 && column % 7 == 0);
                ASSERT_EQ(target.pixel(x, y), copied ? origin(column, row) : kSentinel) << x << ", " << y;
            }
        }
    }
}

namespace {

// What a stretched copy must give, written plainly from the rule: each destination pixel of
// `to` inside the target and its clip takes the source pixel under its centre, column
// from.x + floor((2 i + 1) * from.width / (2 * to.width)) and the same for rows, where that
// lies in the source (with an opaque alpha on an opaque target); `key` set: except where
// that pixel's colour is the key.
Surface referenceStretch(const Surface& before, const QRect& to, const Surface& source, const QRect& from,
                         std::optional<std::uint32_t> key)
{
    Surface expected(before.image().copy());
    const std::uint32_t opaque = before.format() == Surface::Format::Opaque ? 0xFF000000u : 0u;
    for (int y = std::max(to.top(), 0); y < std::min(to.top() + to.height(), before.height()); ++y)
        for (int x = std::max(to.left(), 0); x < std::min(to.left() + to.width(), before.width()); ++x) {
            if (before.clip() && !before.clip()->contains(x, y))
                continue;
            const long long column =
                from.left() + (2LL * (x - to.left()) + 1) * from.width() / (2LL * to.width());
            const long long row =
                from.top() + (2LL * (y - to.top()) + 1) * from.height() / (2LL * to.height());
            if (column < 0 || column >= source.width() || row < 0 || row >= source.height())
                continue;
            const std::uint32_t pixel = source.pixel(int(column), int(row));
            if (key && (pixel & 0x00FFFFFFu) == *key)
                continue;
            reinterpret_cast<std::uint32_t*>(expected.image().scanLine(y))[x] = pixel | opaque;
        }
    return expected;
}

// Pixels that differ from one another in every channel, with the key colour sprinkled in runs.
Surface varied(int width, int height, Surface::Format format, std::uint32_t keyPixel)
{
    Surface s(width, height, format);
    std::uint32_t seed = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool keyed = (x / 5 + y) % 4 == 0 || (x > width / 2 && y % 3 == 0);
            std::uint32_t pixel = keyed ? keyPixel : (seed >> 8);
            if (format == Surface::Format::PremultipliedArgb)
                pixel = (pixel & 0x7F7F7F7Fu) | 0x80000000u; // alpha 128 or more, channels below it
            s.setPixel(x, y, keyed ? (pixel & 0xFF000000u) | keyPixel : pixel);
        }
    return s;
}

} // namespace

// Every way a stretched copy can take: enlarged by whole and broken factors (rows repeat),
// reduced, near equal sizes, target and source partly outside, clips that differ from row
// to row, alpha pixels onto an opaque target, and a copy within one surface; plain and
// colour-keyed, each compared pixel by pixel with the rule.
TEST(SurfaceStretch, EveryPixelIsTheOneTheRuleGives)
{
    constexpr std::uint32_t kKeyPixel = 0x00112233u;
    const COLORREF key = makeColourRef(0x11, 0x22, 0x33);
    struct Case
    {
        const char* name;
        QSize sourceSize;
        QRect to;
        QRect from;
        Surface::Format sourceFormat;
        enum
        {
            NoClip,
            Ellipse,
            Bands
        } clip;
    };
    const Case cases[] = {
        {"double", {40, 20}, {0, 0, 80, 40}, {0, 0, 40, 20}, Surface::Format::Opaque, Case::NoClip},
        {"broken factor", {47, 23}, {0, 0, 90, 45}, {0, 0, 47, 23}, Surface::Format::Opaque, Case::NoClip},
        {"triple and more", {13, 7}, {3, 2, 97, 41}, {0, 0, 13, 7}, Surface::Format::Opaque, Case::NoClip},
        {"ellipse clip", {37, 19}, {0, 0, 100, 50}, {0, 0, 37, 19}, Surface::Format::Opaque, Case::Ellipse},
        {"bands clip", {37, 19}, {0, 0, 100, 50}, {0, 0, 37, 19}, Surface::Format::Opaque, Case::Bands},
        {"reduced", {100, 60}, {0, 0, 41, 23}, {0, 0, 100, 60}, Surface::Format::Opaque, Case::Ellipse},
        {"near equal", {100, 50}, {0, 0, 97, 53}, {0, 0, 100, 50}, Surface::Format::Opaque, Case::Bands},
        {"only taller", {60, 20}, {0, 0, 60, 47}, {0, 0, 60, 20}, Surface::Format::Opaque, Case::Ellipse},
        {"target outside",
         {30, 20},
         {-17, -9, 130, 70},
         {0, 0, 30, 20},
         Surface::Format::Opaque,
         Case::NoClip},
        {"source outside", {30, 20}, {0, 0, 100, 50}, {-6, -3, 40, 27}, Surface::Format::Opaque, Case::Bands},
        {"alpha source",
         {33, 17},
         {0, 0, 100, 50},
         {0, 0, 33, 17},
         Surface::Format::PremultipliedArgb,
         Case::NoClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Surface source = varied(c.sourceSize.width(), c.sourceSize.height(), c.sourceFormat, kKeyPixel);
        Surface target = filled(100, 50, kSentinel);
        if (c.clip == Case::Ellipse)
            target.setClip(Region::ellipse(4, 2, 96, 48));
        else if (c.clip == Case::Bands)
            target.setClip(
                Region::rectangles({{0, 0, 100, 10}, {9, 10, 60, 13}, {9, 23, 60, 2}, {30, 30, 70, 20}}));
        for (const bool keyed : {false, true}) {
            SCOPED_TRACE(keyed ? "keyed" : "plain");
            Surface copied = target;
            copied.image().detach();
            const Surface expected = referenceStretch(
                copied, c.to, source, c.from, keyed ? std::optional<std::uint32_t>(kKeyPixel) : std::nullopt);
            if (keyed)
                copied.keyedCopyFrom(c.to, source, c.from, key);
            else
                copied.stretchFrom(c.to, source, c.from);
            for (int y = 0; y < copied.height(); ++y)
                for (int x = 0; x < copied.width(); ++x)
                    ASSERT_EQ(copied.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
        }
    }

    // Within one surface: the copy reads the picture as it was before.
    Surface self = varied(64, 32, Surface::Format::Opaque, kKeyPixel);
    const Surface before(self.image().copy());
    const Surface expected =
        referenceStretch(self, QRect(5, 3, 59, 29), before, QRect(0, 0, 23, 11), std::nullopt);
    self.stretchFrom(QRect(5, 3, 59, 29), self, QRect(0, 0, 23, 11));
    for (int y = 0; y < self.height(); ++y)
        for (int x = 0; x < self.width(); ++x)
            ASSERT_EQ(self.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
}

// Runs without the key, runs of it and blocks where both meet, at every offset against the
// widths the copy takes at once; the same-size keyed copy matches pixel by pixel copies.
TEST(SurfaceKeyedCopy, RunsOfKeyAndPictureAtEveryOffset)
{
    constexpr std::uint32_t kKey = 0x00112233u;
    constexpr int kWidth = 75;
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb}) {
        for (int runStart = 0; runStart < 20; ++runStart) {
            for (const int runLength : {1, 7, 8, 9, 16, 17, 40}) {
                Surface source(kWidth, 1, Surface::Format::PremultipliedArgb);
                for (int x = 0; x < kWidth; ++x) {
                    const bool inRun = x >= runStart && x < runStart + runLength;
                    // Alpha pixels, so that an opaque target must set the alpha itself.
                    source.setPixel(
                        x, 0, inRun ? 0x40000000u | kKey : 0x40000000u | std::uint32_t(x * 0x010203 + 1));
                }
                Surface whole = filled(kWidth, 1, kSentinel, format);
                whole.keyedCopyFrom(QRect(0, 0, kWidth, 1), source, source.rect(),
                                    makeColourRef(0x11, 0x22, 0x33));
                const std::uint32_t opaque = format == Surface::Format::Opaque ? 0xFF000000u : 0u;
                for (int x = 0; x < kWidth; ++x) {
                    const bool inRun = x >= runStart && x < runStart + runLength;
                    ASSERT_EQ(whole.pixel(x, 0), inRun ? kSentinel : source.pixel(x, 0) | opaque)
                        << "run " << runStart << "+" << runLength << " at " << x;
                }
            }
        }
    }
}

TEST(SurfaceBlend, ConstantAlphaRoundsToNearest)
{
    // Expected: round(s * a / 255 + d * (255 - a) / 255) per channel.
    const auto expected = [](int s, int d, int a) {
        return int(std::lround((s * a + d * (255 - a)) / 255.0));
    };
    const int alphas[] = {0, 1, 127, 128, 254, 255};
    const int channelPairs[][2] = {{255, 0}, {0, 255}, {200, 100}, {1, 254}, {37, 210}};
    for (int a : alphas) {
        for (const auto& pair : channelPairs) {
            const int s = pair[0];
            const int d = pair[1];
            // Nine pixels: runs of four and a remainder of one take different paths.
            const Surface source = filled(9, 1, 0xFF000000u | std::uint32_t(s << 16 | (255 - s) << 8 | s));
            Surface target = filled(9, 1, 0xFF000000u | std::uint32_t(d << 16 | (255 - d) << 8 | d));
            target.blendFrom(QRect(0, 0, 9, 1), source, QRect(0, 0, 9, 1),
                             BlendFunction{std::uint8_t(a), false});
            for (int x : {0, 3, 8}) {
                const std::uint32_t p = target.pixel(x, 0);
                EXPECT_EQ(int((p >> 16) & 0xFF), expected(s, d, a)) << "a=" << a << " s=" << s << " d=" << d;
                EXPECT_EQ(int((p >> 8) & 0xFF), expected(255 - s, 255 - d, a)) << "a=" << a;
                EXPECT_EQ(int(p & 0xFF), expected(s, d, a)) << "a=" << a;
                EXPECT_EQ(p >> 24, 0xFFu) << "an opaque surface stays opaque";
            }
        }
    }
}

TEST(SurfaceBlend, AlphaZeroLeavesAndAlpha255ReplacesExactly)
{
    const Surface source = numbered(3, 3);
    Surface target = filled(3, 3, kSentinel);
    target.blendFrom(QRect(0, 0, 3, 3), source, QRect(0, 0, 3, 3), BlendFunction{0, false});
    EXPECT_EQ(target.pixel(2, 2), kSentinel);
    target.blendFrom(QRect(0, 0, 3, 3), source, QRect(0, 0, 3, 3), BlendFunction{255, false});
    EXPECT_EQ(target.pixel(2, 2), origin(2, 2));
}

TEST(SurfaceBlend, PerPixelAlphaWeighsThePremultipliedSource)
{
    // Source pixels premultiplied, repeating over nine pixels (runs of four and a remainder):
    // alpha 0 (skipped), 255 (replaces), 128 with red 100.
    const std::uint32_t pattern[] = {0x00000000u, 0xFF0A141Eu, 0x80640000u};
    Surface source(9, 1, Surface::Format::PremultipliedArgb);
    for (int x = 0; x < 9; ++x)
        source.setPixel(x, 0, pattern[x % 3]);
    Surface target = filled(9, 1, 0xFFC8C8C8u); // grey 200
    target.blendFrom(QRect(0, 0, 9, 1), source, QRect(0, 0, 9, 1), BlendFunction{255, true});
    Surface faint = filled(9, 1, 0xFFC8C8C8u);
    faint.blendFrom(QRect(0, 0, 9, 1), source, QRect(0, 0, 9, 1), BlendFunction{1, true});
    for (int x : {0, 3, 6}) {
        EXPECT_EQ(target.pixel(x, 0), 0xFFC8C8C8u) << x;
        EXPECT_EQ(target.pixel(x + 1, 0), 0xFF0A141Eu) << x;
        // red: 100 + round(200 * 127 / 255) = 100 + 100; green and blue: round(200 * 127 / 255) = 100.
        EXPECT_EQ(target.pixel(x + 2, 0), 0xFFC86464u) << x;
        // A constant alpha of 1 scales the source first: round(128 / 255) = 1 of alpha is left;
        // red: round(100 / 255) = 0, plus round(200 * 254 / 255) = 199.
        EXPECT_EQ(faint.pixel(x + 2, 0), 0xFFC7C7C7u) << x;
    }

    // Runs of wholly opaque and wholly transparent pixels.
    Surface runs(8, 1, Surface::Format::PremultipliedArgb);
    for (int x = 0; x < 4; ++x)
        runs.setPixel(x, 0, 0xFF0A141Eu);
    Surface over = filled(8, 1, 0xFFC8C8C8u);
    over.blendFrom(QRect(0, 0, 8, 1), runs, QRect(0, 0, 8, 1), BlendFunction{255, true});
    EXPECT_EQ(over.pixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(over.pixel(3, 0), 0xFF0A141Eu);
    EXPECT_EQ(over.pixel(4, 0), 0xFFC8C8C8u);
    EXPECT_EQ(over.pixel(7, 0), 0xFFC8C8C8u);
}

TEST(SurfaceBlend, WideRunsGiveWhatSinglePixelsGive)
{
    // The vector paths (eight, four pixels) and the scalar tail must agree pixel for pixel:
    // a 37-pixel row blended at once equals the same row blended one pixel at a time.
    constexpr int kWidth = 37;
    Surface source(kWidth, 1, Surface::Format::PremultipliedArgb);
    Surface below(kWidth, 1);
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t alpha = (x % 5 == 0) ? 0u : (x % 5 == 1) ? 255u : next() >> 24;
        const auto channel = [&] { return alpha == 0 ? 0u : (next() >> 24) % (alpha + 1); };
        source.setPixel(x, 0, alpha << 24 | channel() << 16 | channel() << 8 | channel());
        below.setPixel(x, 0, next());
    }
    for (const BlendFunction blend :
         {BlendFunction{255, true}, BlendFunction{77, true}, BlendFunction{200, false}}) {
        Surface whole = below;
        whole.blendFrom(QRect(0, 0, kWidth, 1), source, QRect(0, 0, kWidth, 1), blend);
        Surface single = below;
        for (int x = 0; x < kWidth; ++x)
            single.blendFrom(QRect(x, 0, 1, 1), source, QRect(x, 0, 1, 1), blend);
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(whole.pixel(x, 0), single.pixel(x, 0))
                << "x=" << x << " alpha=" << int(blend.constantAlpha) << " perPixel=" << blend.perPixelAlpha;
    }
}

TEST(SurfaceBlend, BlendOverFromIsACopyThenABlendInOnePass)
{
    // Odd widths reach every vector path and the scalar tail; the area reaches past the
    // target's edge, which clips it, and alpha 0 is the plain copy. The source is drawn on,
    // blank (as made, or made again after drawing), or drawn on again after it was blank.
    constexpr int kWidth = 21;
    constexpr int kHeight = 5;
    std::uint32_t seed = 777;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb})
        for (const int kind : {0, 1, 2, 3}) {
            Surface under(kWidth, kHeight, format);
            Surface source(kWidth, kHeight, format);
            Surface target(kWidth - 2, kHeight, format);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    under.setPixel(x, y, next());
                    if (kind != 1)
                        source.setPixel(x, y, next());
                }
            if (kind >= 2)
                source.reset(kWidth, kHeight, format);
            if (kind == 3)
                source.setPixel(4, 2, next());
            const QRect area(1, 1, kWidth, kHeight - 2);
            for (const std::uint8_t alpha : {0, 1, 128, 254, 255}) {
                Surface plain = target;
                const QRect copied = area.intersected(plain.rect());
                plain.copyFrom(copied.x(), copied.y(), copied.width(), copied.height(), under, copied.x(),
                               copied.y());
                plain.blendFrom(area, source, area, BlendFunction{alpha, false});
                Surface fused = target;
                ASSERT_TRUE(fused.blendOverFrom(area, under, source, alpha));
                for (int y = 0; y < plain.height(); ++y)
                    for (int x = 0; x < plain.width(); ++x)
                        ASSERT_EQ(fused.pixel(x, y), plain.pixel(x, y))
                            << x << "," << y << " alpha " << int(alpha) << " source " << kind;
            }
        }
}

TEST(SurfaceBlend, BlendOverFromRefusesWhatItCannotDoInOnePass)
{
    const Surface under = filled(8, 4, 0xFF102030u);
    const Surface source = filled(8, 4, 0xFF405060u);
    const Surface argb = filled(8, 4, 0xFF405060u, Surface::Format::PremultipliedArgb);
    const Surface small = filled(4, 4, 0xFF405060u);
    Surface clipped = filled(8, 4, kSentinel);
    clipped.setClip(Region::rectangle(0, 0, 2, 2));
    Surface target = filled(8, 4, kSentinel);
    EXPECT_FALSE(clipped.blendOverFrom(target.rect(), under, source, 100));
    EXPECT_FALSE(target.blendOverFrom(target.rect(), under, argb, 100));
    EXPECT_FALSE(target.blendOverFrom(target.rect(), small, source, 100));
    EXPECT_FALSE(target.blendOverFrom(target.rect(), under, small, 100));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(target.pixel(x, y), kSentinel);
}

TEST(SurfaceClip, StaysSetAndAppliesToCopiesFillsAndBlends)
{
    const Surface source = filled(6, 6, 0xFFFFFFFFu);
    Surface target = filled(6, 6, kSentinel);
    target.setClip(Region::rectangle(2, 2, 4, 4));
    target.copyFrom(0, 0, 6, 6, source, 0, 0);
    EXPECT_EQ(target.pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(4, 4), kSentinel);
    EXPECT_EQ(target.pixel(1, 2), kSentinel);

    target.fillRect(QRect(0, 0, 6, 6), makeColourRef(0, 0, 0xFF));
    EXPECT_EQ(target.pixel(3, 2), 0xFF0000FFu);
    EXPECT_EQ(target.pixel(0, 0), kSentinel);

    target.blendFrom(QRect(0, 0, 6, 6), source, QRect(0, 0, 6, 6), BlendFunction{255, false});
    EXPECT_EQ(target.pixel(5, 5), kSentinel);

    target.clearClip();
    target.fill(0);
    EXPECT_EQ(target.pixel(5, 5), 0xFF000000u);
}

TEST(SurfaceShare, AnImageTakenEarlierKeepsItsPixels)
{
    Surface s = filled(4, 4, kSentinel);
    const QImage frame = s.image();
    s.fill(makeColourRef(1, 2, 3));
    EXPECT_EQ(frame.pixel(1, 1), kSentinel);
    EXPECT_EQ(s.pixel(1, 1), 0xFF010203u);
}

// Pictures of a large window take memory of their own: they are blank as small ones are, a
// picture taken from one keeps its pixels and outlives the surface, and a reset keeps it.
TEST(SurfaceLarge, IsBlankSharesAndResetsAsSmallOnesDo)
{
    constexpr int kWidth = 1031; // 4 MB and more, rows of an odd length
    constexpr int kHeight = 1027;
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb}) {
        const std::uint32_t blank = format == Surface::Format::Opaque ? 0xFF000000u : 0u;
        QImage held;
        {
            Surface s(kWidth, kHeight, format);
            ASSERT_EQ(s.format(), format);
            ASSERT_EQ(s.image().bytesPerLine(), kWidth * 4);
            for (const QPoint p : {QPoint(0, 0), QPoint(517, 300), QPoint(kWidth - 1, kHeight - 1)})
                EXPECT_EQ(s.pixel(p.x(), p.y()), blank);
            s.fill(makeColourRef(1, 2, 3));
            held = s.image();
            const uchar* memory = s.image().constBits();
            s.setPixel(kWidth - 1, kHeight - 1, kSentinel);
            EXPECT_NE(s.image().constBits(), memory) << "drawing on a shared picture draws on a copy";
            const uchar* own = s.image().constBits();
            s.reset(kWidth, kHeight, format);
            EXPECT_EQ(s.image().constBits(), own);
            EXPECT_EQ(s.pixel(kWidth - 1, kHeight - 1), blank);
        }
        EXPECT_EQ(held.pixel(kWidth - 1, kHeight - 1) & 0x00FFFFFFu, 0x010203u);
        EXPECT_EQ(Surface::newImage(QSize(kWidth, kHeight), held.format()).size(), QSize(kWidth, kHeight));
    }
}

// The memory of a large picture that is gone serves the next one of its size, which is blank
// all the same, in either format, wherever the old picture had drawn.
TEST(SurfaceLarge, MemoryOfAPictureGoneIsBlankAgainForTheNext)
{
    constexpr int kWidth = 1031;
    constexpr int kHeight = 1027;
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb}) {
        const std::uint32_t blank = format == Surface::Format::Opaque ? 0xFF000000u : 0u;
        const uchar* memory = nullptr;
        {
            Surface old(kWidth, kHeight, format);
            old.fill(makeColourRef(9, 8, 7));
            old.setPixel(kWidth - 1, kHeight - 1, kSentinel);
            memory = old.image().constBits();
        }
        EXPECT_GT(PictureMemory::keptBytes(), 0u);
        const Surface next(kWidth, kHeight, format);
        EXPECT_EQ(next.image().constBits(), memory) << "took the kept memory";
        const QImage& image = next.image();
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            ASSERT_TRUE(std::all_of(row, row + kWidth, [blank](std::uint32_t p) { return p == blank; }))
                << "row " << y;
        }
    }
}

// A reset surface is what a new one is; at the same size and format its memory is blanked in
// place, and a picture someone else still holds keeps its pixels.
TEST(SurfaceReset, GivesANewBlankPictureKeepingUnsharedMemory)
{
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb}) {
        const std::uint32_t blank = format == Surface::Format::Opaque ? 0xFF000000u : 0u;
        Surface s = filled(40, 30, kSentinel, format);
        s.setClip(Region::rectangle(0, 0, 5, 5));
        const uchar* memory = s.image().constBits();
        s.reset(40, 30, format);
        EXPECT_EQ(s.image().constBits(), memory) << "kept its memory";
        EXPECT_FALSE(s.clip().has_value());
        EXPECT_EQ(s.format(), format);
        for (const QPoint p : {QPoint(0, 0), QPoint(20, 10), QPoint(39, 29)})
            EXPECT_EQ(s.pixel(p.x(), p.y()), blank);

        s.fill(makeColourRef(1, 2, 3));
        const QImage held = s.image();
        s.reset(40, 30, format);
        EXPECT_EQ(held.pixel(3, 3) & 0x00FFFFFFu, 0x010203u) << "a held picture keeps its pixels";
        EXPECT_EQ(s.pixel(3, 3), blank);

        s.reset(17, 9,
                format == Surface::Format::Opaque ? Surface::Format::PremultipliedArgb
                                                  : Surface::Format::Opaque);
        EXPECT_EQ(s.rect(), QRect(0, 0, 17, 9));
        EXPECT_NE(s.format(), format);
    }
}

// A copy from a picture nothing drew on since it was blank leaves what a copy of the same
// pixels from a picture of its own leaves: in and between both formats, through a clip, and
// reaching past either picture's edge.
TEST(SurfaceCopy, FromABlankPictureLeavesWhatACopyOfItsPixelsLeaves)
{
    for (const Surface::Format from : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb})
        for (const Surface::Format to : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb})
            for (const bool clipped : {false, true}) {
                Surface blank(9, 7, from);
                if (clipped) {
                    blank.setPixel(1, 1, kSentinel); // drawn on, then made again: blank once more
                    blank.reset(9, 7, from);
                }
                const Surface same(blank.image().copy()); // its pixels, not known to be blank
                Surface fast = filled(12, 10, kSentinel, to);
                Surface plain = filled(12, 10, kSentinel, to);
                if (clipped) {
                    fast.setClip(Region::rectangle(0, 0, 6, 12));
                    plain.setClip(Region::rectangle(0, 0, 6, 12));
                }
                fast.copyFrom(-2, 3, 11, 9, blank, 1, 2);
                plain.copyFrom(-2, 3, 11, 9, same, 1, 2);
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 12; ++x)
                        ASSERT_EQ(fast.pixel(x, y), plain.pixel(x, y))
                            << x << "," << y << " clip " << clipped;
            }
}

// A reset blanks a picture again, and a fill fills it, after whatever drew on it since it
// was last blank, a reset in a row included, in either format and at a size of either kind
// of memory.
TEST(SurfaceReset, BlanksAgainAfterEveryKindOfDrawing)
{
    const Surface source = filled(1100, 1000, kSentinel);
    const std::vector<std::pair<const char*, std::function<void(Surface&)>>> drawings = {
        {"nothing", [](Surface&) {}},
        {"fill", [](Surface& s) { s.fillRect(QRect(3, 3, 2, 2), makeColourRef(1, 2, 3)); }},
        {"pixel", [](Surface& s) { s.setPixel(3, 3, kSentinel); }},
        {"copy", [&](Surface& s) { s.copyFrom(3, 3, 2, 2, source, 0, 0); }},
        {"spans",
         [&](Surface& s) {
             const Region::Span span{3, 5};
             s.copySpans(Surface::SpanCopy::Plain, 3, &span, &span + 1, source, 0, 0);
         }},
        {"painter", [](Surface& s) { QPainter(&s.image()).fillRect(QRect(3, 3, 2, 2), Qt::red); }},
        {"memory",
         [](Surface& s) { reinterpret_cast<std::uint32_t*>(s.image().scanLine(3))[3] = kSentinel; }},
    };
    for (const QSize size : {QSize(40, 30), QSize(1031, 1027)}) {
        for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb}) {
            const std::uint32_t blank = format == Surface::Format::Opaque ? 0xFF000000u : 0u;
            Surface s(size.width(), size.height(), format);
            for (const auto& [name, draw] : drawings) {
                for (int round = 0; round < 2; ++round) {
                    draw(s);
                    s.fill(0); // black over whatever was drawn, also where black is the blank
                    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(4, 4)})
                        EXPECT_EQ(s.pixel(p.x(), p.y()), 0xFF000000u) << name << " filled, round " << round;
                    draw(s);
                    s.reset(size.width(), size.height(), format);
                    s.reset(size.width(), size.height(), format);
                    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(4, 4)})
                        EXPECT_EQ(s.pixel(p.x(), p.y()), blank)
                            << name << " " << size.width() << " round " << round;
                }
            }
        }
    }
}

// The row spans of a composition do to their pixels what the rectangle operations do through
// a clip of the same spans: copies from a picture shifted left, right and partly outside,
// into either format, and the fill.
TEST(SurfaceSpans, DoWhatTheRectangleOperationsDoThroughAClip)
{
    constexpr COLORREF kKey = makeColourRef(0, 0, 7);
    // A source whose every third pixel is the key, half of them of another alpha.
    Surface source(50, 4, Surface::Format::PremultipliedArgb);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 50; ++x)
            source.setPixel(x, y,
                            x % 3 == 0 ? ((x % 2 ? 0x80000000u : 0xFF000000u) | pixelFromColourRef(kKey))
                                       : (std::uint32_t(x * 5) << 24) | std::uint32_t(x));
    const std::vector<Region::Span> spans{{0, 3}, {5, 19}, {22, 23}, {30, 70}};
    struct Row
    {
        Surface::SpanCopy how;
        int dx;
    };
    const Row rows[] = {{Surface::SpanCopy::Plain, 0},   {Surface::SpanCopy::Plain, -4},
                        {Surface::SpanCopy::Keyed, 7},   {Surface::SpanCopy::PerPixelAlpha, 3},
                        {Surface::SpanCopy::Keyed, -11}, {Surface::SpanCopy::PerPixelAlpha, -2}};
    for (const Surface::Format format : {Surface::Format::Opaque, Surface::Format::PremultipliedArgb})
        for (const Row& row : rows) {
            SCOPED_TRACE(int(row.how) * 100 + row.dx);
            Surface bySpans = filled(60, 3, 0xC0102030u, format);
            Surface byClip = filled(60, 3, 0xC0102030u, format);
            bySpans.copySpans(row.how, 1, spans.data(), spans.data() + spans.size(), source, row.dx, 2, kKey);
            byClip.setClip(Region::fromRows(1, {spans}));
            const QRect to(row.dx, 1, 50, 1);
            const QRect from(0, 2, 50, 1);
            switch (row.how) {
            case Surface::SpanCopy::Plain:
                byClip.copyFrom(to.x(), to.y(), 50, 1, source, 0, 2);
                break;
            case Surface::SpanCopy::Keyed:
                byClip.keyedCopyFrom(to, source, from, kKey);
                break;
            case Surface::SpanCopy::PerPixelAlpha:
                byClip.blendFrom(to, source, from, BlendFunction{255, true});
                break;
            case Surface::SpanCopy::KeyFree:
                break;
            }
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 60; ++x)
                    ASSERT_EQ(bySpans.pixel(x, y), byClip.pixel(x, y)) << x << "," << y;
        }

    // Pixels known to hold no key copy as a keyed copy copies them.
    const std::vector<Region::Span> solid{{1, 3}, {4, 6}, {10, 12}};
    Surface bySpans = filled(20, 1, 0xFF010101u);
    Surface byKey = filled(20, 1, 0xFF010101u);
    bySpans.copySpans(Surface::SpanCopy::KeyFree, 0, solid.data(), solid.data() + solid.size(), source, 0, 0,
                      kKey);
    byKey.setClip(Region::fromRows(0, {solid}));
    byKey.keyedCopyFrom(QRect(0, 0, 20, 1), source, QRect(0, 0, 20, 1), kKey);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(bySpans.pixel(x, 0), byKey.pixel(x, 0)) << x;

    Surface fillSpans = filled(60, 3, kSentinel);
    Surface fillClip = filled(60, 3, kSentinel);
    fillSpans.fillSpans(2, spans.data(), spans.data() + spans.size(), kKey);
    fillClip.setClip(Region::fromRows(2, {spans}));
    fillClip.fillRect(fillClip.rect(), kKey);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(fillSpans.pixel(x, 2), fillClip.pixel(x, 2)) << x;
}
