// Effect-file modes whose drawing was made faster draw exactly what their plain form draws.
// The plain forms are kept here and run on a copy of the same canvas, which holds a
// pattern beforehand so that pixels a mode leaves alone are checked too. A played effect
// file shows, after every tick, the whole canvas, as a whole copy of it would.
#include "EffectDriver.h"
#include "EffectFile.h"
#include "EffectFileFixture.h"
#include "EffectFilePlayback.h"
#include "EffectModes.h"
#include "PixelRun.h"
#include "PixelWords.h"
#include "RotateWheelMap.h"
#include "Surface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using EffectModes::Values;

int diagonalOf(int width, int height)
{
    return static_cast<int>(std::sqrt(double(width) * width + double(height) * height));
}

const std::vector<COLORREF>& chosenList(const Values& v)
{
    return v.useSecondList ? v.secondList : v.firstList;
}

COLORREF cycledColour(const std::vector<COLORREF>& list, std::uint32_t index)
{
    return list[index % list.size()];
}

// The stripes pixel by pixel: each pixel's line from its own fixed-point position.
void plainMove(Surface& canvas, const Values& v, std::uint32_t f)
{
    const std::vector<COLORREF>& list = chosenList(v);
    if (v.firstList.empty() || list.empty())
        return;
    constexpr double kPi = 3.141592653;
    const int b = v.bandWidth;
    const int w = canvas.width();
    const int h = canvas.height();
    const int lines = 2 * diagonalOf(w, h);
    // The rows below decide the direction for every angle: from 181 to 359 degrees the
    // stripes move towards 540 - a (0 right, 90 up), so the designer's "right-down" (-45,
    // read as 225) moves right and down and its "left-down" (-135, read as 315) left and down.
    int a = v.moveDegrees % 360;
    if (a != 180 && a != -180 && a < 0)
        a = (std::abs(a) + 180) % 360;

    // The first pivot, the step from one pivot to the next, and the turn of the lines: along
    // (sin, cos) of theta from a pivot on a horizontal edge, along (cos, -sin) from one on a
    // vertical edge.
    int theta = 0;
    QPointF pivot;
    QPointF step;
    bool vertical = true;
    if (a == 180 || a == -180) {
        pivot = {0, h - 1.0}, step = {1, 0};
    } else if (a <= 45) {
        theta = a, pivot = {w - 1.0, 0}, step = {-1, 0};
    } else if (a <= 89) {
        theta = a - 90, pivot = {w - 1.0, 0}, step = {0, 1}, vertical = false;
    } else if (a <= 135) {
        theta = a - 90, pivot = {0, 0}, step = {0, 1}, vertical = false;
    } else if (a <= 179) {
        theta = a - 180, pivot = {0, 0}, step = {1, 0};
    } else if (a <= 225) {
        theta = 180 - a, pivot = {w - 1.0, h - 1.0}, step = {-1, 0};
    } else if (a <= 269) {
        theta = 270 - a, pivot = {w - 1.0, h - 1.0}, step = {0, -1}, vertical = false;
    } else if (a <= 315) {
        theta = 270 - a, pivot = {0, h - 1.0}, step = {0, -1}, vertical = false;
    } else {
        theta = 360 - a, pivot = {0, h - 1.0}, step = {1, 0};
    }
    const double c = std::cos(theta * kPi / 180.0);
    const double s = std::sin(theta * kPi / 180.0);
    const QPointF along = vertical ? QPointF(s, c) : QPointF(c, -s);
    const QPointF normal(-along.y(), along.x());
    // Distance between neighbouring lines, and the pen's half width in pivot steps.
    const double spacing = step.x() * normal.x() + step.y() * normal.y();
    if (std::abs(spacing) < 1e-9)
        return;
    // A pen wider than all the lines together covers the canvas with the last line.
    const double reach = std::min(b / (2.0 * std::abs(spacing)), 4.0 * lines + 4);
    // Line parameter of a pixel centre: its distance from the first line in pivot steps.
    const double perX = normal.x() / spacing;
    const double perY = normal.y() / spacing;
    const double origin = -(pivot.x() * normal.x() + pivot.y() * normal.y()) / spacing;

    // The highest covering line is the whole part of t + reach, stepped along each row in
    // fixed point (32 fractional bits); the pen reaches at least half a step, so some line
    // covers every pixel past the first line.
    constexpr double kOne = 4294967296.0;
    const auto stepPerPixel = static_cast<std::int64_t>(std::llround(perX * kOne));
    QImage& image = canvas.image();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        auto u =
            static_cast<std::int64_t>(std::llround((origin + (y + 0.5) * perY + 0.5 * perX + reach) * kOne));
        std::int64_t bandFirst = 0;
        std::int64_t bandLast = -1;
        std::uint32_t pixel = 0;
        for (int x = 0; x < w; ++x, u += stepPerPixel) {
            std::int64_t line = u >> 32;
            if (line < 0)
                continue; // before the first line
            // Not std::min: the test code is unoptimised under the sanitizers, where a call
            // for each pixel, with its arguments in memory, costs more than the rest of the loop.
            if (line > lines - 1)
                line = lines - 1;
            if (line < bandFirst || line > bandLast) {
                const std::int64_t band = line / b;
                bandFirst = band * b;
                bandLast = bandFirst + b - 1;
                pixel = pixelFromColourRef(cycledColour(list, std::uint32_t(band) + f));
            }
            row[x] = pixel;
        }
    }
}

// Written a row at a time: the test code is unoptimised under the sanitizers, where a call
// for each pixel costs more than the pixel.
Surface patterned(int width, int height)
{
    Surface canvas(width, height);
    QImage& image = canvas.image();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | std::uint32_t(x * 2654435761u ^ y * 40503u);
    }
    return canvas;
}

::testing::AssertionResult samePixels(const Surface& fast, const Surface& plain)
{
    return PixelWords::same(fast.image(), plain.image());
}

// A canvas made anew as a copy of a picture for each case, in the same memory each time
// (see PixelWords::copyInto).
class KeptCanvas
{
public:
    // The canvas, now holding `picture`'s pixels and no clip.
    Surface& copyOf(const Surface& picture)
    {
        QImage memory;
        std::swap(memory, m_canvas.image());
        PixelWords::copyInto(memory, picture.image());
        m_canvas = Surface();
        std::swap(m_canvas.image(), memory);
        return m_canvas;
    }

private:
    Surface m_canvas;
};

TEST(EffectModesReference, StripesDrawWhatTheirLinesDrawPixelByPixel)
{
    struct Size
    {
        int w, h;
    };
    const Size sizes[] = {{256, 64}, {45, 70}, {37, 23}, {1, 40}, {40, 1}, {1, 1}};
    const std::vector<int> angles = {0,   1,   30,  44,  45,  46,  60,  89,  90,   91,   120,  135,  136,
                                     150, 179, 180, 181, 200, 225, 226, 250, 269,  270,  271,  300,  315,
                                     316, 340, 359, 360, 719, -1,  -45, -90, -135, -179, -180, -181, -270};
    KeptCanvas fastCanvas;
    KeptCanvas plainCanvas;
    for (const Size size : sizes) {
        const Surface pattern = patterned(size.w, size.h);
        for (const int degrees : angles) {
            for (const int b : {1, 10, 500}) {
                for (const bool second : {false, true}) {
                    Values v;
                    v.mode = EffectModes::Move;
                    v.bandWidth = b;
                    v.moveDegrees = degrees;
                    v.useSecondList = second;
                    v.firstList = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
                    v.secondList = {0x123456, 0xABCDEF, 0x0F0F0F};
                    for (const std::uint32_t f : {0u, 7u, 4294967295u}) {
                        Surface& fast = fastCanvas.copyOf(pattern);
                        Surface& plain = plainCanvas.copyOf(pattern);
                        ASSERT_TRUE(EffectModes::drawFrame(fast, v, f));
                        plainMove(plain, v, f);
                        ASSERT_TRUE(samePixels(fast, plain))
                            << size.w << "x" << size.h << " at " << degrees << " degrees, b " << b
                            << (second ? ", second list" : "") << ", frame " << f;
                    }
                }
            }
        }
    }
}

TEST(EffectModesReference, StripesFilledBandByBandMatchTheirLinesAtEveryAngle)
{
    const std::vector<COLORREF> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                           0xFFFFFF, 0x808080, 0x102030};
    KeptCanvas fastCanvas;
    KeptCanvas plainCanvas;
    const auto check = [&](const Surface& pattern, int degrees, int b, std::uint32_t f) {
        Values v;
        v.mode = EffectModes::Move;
        v.bandWidth = b;
        v.moveDegrees = degrees;
        v.firstList = colours;
        Surface& fast = fastCanvas.copyOf(pattern);
        Surface& plain = plainCanvas.copyOf(pattern);
        ASSERT_TRUE(EffectModes::drawFrame(fast, v, f));
        plainMove(plain, v, f);
        ASSERT_TRUE(samePixels(fast, plain)) << pattern.width() << "x" << pattern.height() << " at "
                                             << degrees << " degrees, b " << b << ", frame " << f;
    };
    // Every whole degree, with bands from a few pixels wide (where runs begin) to wider than
    // the canvas.
    const Surface small = patterned(255, 63);
    for (int degrees = 0; degrees < 360; ++degrees)
        for (const int b : {3, 5, 10, 13, 64, 1000})
            ASSERT_NO_FATAL_FAILURE(check(small, degrees, b, 3));
    for (const int degrees : {-1, -44, -90, -91, -135, -200, -300, -359, 400, 719})
        for (const int b : {4, 10})
            for (const std::uint32_t f : {0u, 4294967295u})
                ASSERT_NO_FATAL_FAILURE(check(small, degrees, b, f));
    // Long rows, where the fixed-point positions grow large, and canvases a few pixels across.
    const Surface large = patterned(1920, 1080);
    for (const int degrees : {1, 45, 200, 300})
        ASSERT_NO_FATAL_FAILURE(check(large, degrees, 10, 50));
    for (const Surface& tiny : {patterned(7, 3), patterned(3, 7), patterned(1, 1)})
        for (int degrees = 0; degrees < 360; degrees += 7)
            for (const int b : {4, 5, 10})
                ASSERT_NO_FATAL_FAILURE(check(tiny, degrees, b, 1));
}

// The fills under both: every length, both vector widths, each pixel of the run set and
// none beside it.
template <typename Vector> void expectRunsFillExactly()
{
    constexpr std::uint32_t kKept = 0xDEADBEEFu;
    constexpr std::uint32_t kSet = 0xFF112233u;
    for (std::ptrdiff_t count = 0; count <= 40; ++count) {
        for (std::ptrdiff_t offset = 0; offset < 4; ++offset) {
            std::vector<std::uint32_t> pixels(64, kKept);
            fillPixelRun<Vector>(pixels.data() + 8 + offset, count, kSet);
            for (std::ptrdiff_t i = 0; i < 64; ++i)
                ASSERT_EQ(pixels[std::size_t(i)], i >= 8 + offset && i < 8 + offset + count ? kSet : kKept)
                    << sizeof(Vector) << "-byte vectors, " << count << " pixels from " << offset << ", pixel "
                    << i;
        }
    }
    std::vector<std::uint32_t> pixels(64, kKept);
    fillPixelBlock<Vector>(pixels.data() + 5, kSet);
    for (std::ptrdiff_t i = 0; i < 64; ++i)
        ASSERT_EQ(pixels[std::size_t(i)], i >= 5 && i < 5 + kPixelBlock ? kSet : kKept)
            << "block, pixel " << i;
}

TEST(EffectModesReference, PixelRunsSetExactlyTheirPixels)
{
    expectRunsFillExactly<PixelQuad>();
    expectRunsFillExactly<PixelOctet>();
}

// The wheel as its pies: painted from the highest sector down, each over the ones before.
void plainRotate(Surface& canvas, const Values& v, std::uint32_t f)
{
    if (v.firstList.empty())
        return;
    const int b = v.bandWidth;
    const double width = canvas.width();
    const double height = canvas.height();
    const float d = std::sqrt(float(width * width + height * height));
    const QRectF box((width - d) / 2, (height - d) / 2, d, d);
    float sectors = 360.0f / float(b);
    if (std::int32_t(f + 1) >= 0 && sectors > float(f))
        sectors = float(f) + 1; // the wheel grows by one sector a frame
    QPainter painter(&canvas.image());
    painter.setPen(Qt::NoPen);
    for (int j = int(sectors); j >= 0; --j) {
        const std::uint32_t back = f - std::uint32_t(j);
        const COLORREF colour =
            v.useSecondList ? EffectModes::pickColour(v, back + 1) : cycledColour(v.firstList, back);
        const std::uint32_t start = v.clockwise ? std::uint32_t((270 + j * b) % 360)
                                                : (630u - std::uint32_t(j + 1) * std::uint32_t(b)) % 360u;
        painter.setBrush(QColor(redOf(colour), greenOf(colour), blueOf(colour)));
        painter.drawPie(box, -int(start) * 16, -std::min(b, 360) * 16);
    }
}

Surface patternedAs(int width, int height, Surface::Format format)
{
    Surface canvas(width, height, format);
    canvas.copyFrom(0, 0, width, height, patterned(width, height), 0, 0);
    return canvas;
}

TEST(EffectModesReference, WheelDrawsWhatItsPiesDrawAtEveryFrame)
{
    struct Case
    {
        int w, h, b;
        bool clockwise;
        int second; // 0 the first list, 1 the second, 2 a second list too short to use
        Surface::Format format;
    };
    const Surface::Format opaque = Surface::Format::Opaque;
    const Case cases[] = {
        {255, 63, 10, false, 0, opaque},
        {255, 63, 10, true, 1, opaque},
        {255, 63, 7, false, 1, opaque},
        {255, 63, 7, true, 0, Surface::Format::PremultipliedArgb},
        {63, 255, 13, true, 0, opaque},
        {255, 63, 1, false, 0, opaque},
        {7, 3, 7, true, 0, opaque},
        {7, 3, 10, false, 1, opaque},
        {7, 3, 1, true, 2, opaque},
        {3, 7, 11, false, 0, opaque},
        {1, 1, 10, true, 0, opaque},
        {33, 17, 45, true, 0, opaque},
        {33, 17, 200, false, 1, opaque},
        {64, 64, 360, false, 0, opaque},
        {64, 64, 400, true, 0, opaque},
        // Several of the map's bands of 64 rows, the last one partial.
        {300, 200, 10, false, 0, opaque},
        {300, 200, 7, true, 1, opaque},
        {300, 200, 1, false, 0, opaque},
        // Bands far from the centre's row, which only some of the pies reach.
        {900, 700, 10, false, 0, opaque},
        {500, 900, 7, true, 0, opaque},
    };
    for (const Case& c : cases) {
        Values v;
        v.mode = EffectModes::Rotate;
        v.bandWidth = c.b;
        v.clockwise = c.clockwise;
        v.useSecondList = c.second != 0;
        v.firstList = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        v.secondList = c.second == 2 ? std::vector<COLORREF>{0x123456}
                                     : std::vector<COLORREF>{0x123456, 0xABCDEF, 0x0F0F0F, 0x00FF80};
        Surface fast = patternedAs(c.w, c.h, c.format);
        Surface plain = fast;
        PixelWords::detach(plain.image());
        // The growing wheel, a few full turns, and frames where the counts wrap.
        std::vector<std::uint32_t> frames;
        for (std::uint32_t f = 0; f <= 360u / std::uint32_t(c.b) + 3; ++f)
            frames.push_back(f);
        for (const std::uint32_t f : {2147483646u, 2147483647u, 2147483648u, 4294967294u, 4294967295u})
            frames.push_back(f);
        for (const std::uint32_t f : frames) {
            ASSERT_TRUE(EffectModes::drawFrame(fast, v, f));
            plainRotate(plain, v, f);
            ASSERT_TRUE(samePixels(fast, plain))
                << c.w << "x" << c.h << ", b " << c.b << (c.clockwise ? ", clockwise" : "") << ", list "
                << c.second << ", frame " << f;
        }
    }
}

// A played wheel shows after every tick what its pies drawn frame by frame on a canvas of
// its own show.
TEST(EffectModesReference, PlayedWheelShowsWhatItsPiesDraw)
{
    for (const QSize size : {QSize(255, 63), QSize(7, 3), QSize(300, 200)}) {
        for (const bool clockwise : {false, true}) {
            EffectFileFixture::EffFixture file;
            file.mode = 5005;
            file.frameCount = 1000;
            file.bandWidth = clockwise ? 7 : 10;
            file.altShape5 = clockwise;
            file.useList2 = clockwise;
            file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
            file.list2 = {0x123456, 0xABCDEF, 0x0F0F0F};
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         (clockwise ? " clockwise" : ""));
            QTemporaryDir folder;
            const QString path = QDir(folder.path()).filePath(QStringLiteral("wheel.eff"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.bytes());
            out.close();
            QString reason;
            const std::optional<EffectFileValues> values = EffectFile::parse(file.bytes(), reason);
            ASSERT_TRUE(values) << reason.toStdString();
            const Values v = EffectModes::valuesOf(values->effect, EffectModes::StackSides::WholeDegrees);
            ASSERT_EQ(v.clockwise, clockwise ? 1 : 0);
            ASSERT_EQ(v.useSecondList, clockwise ? 1 : 0);

            EffectDriver driver(size);
            WINDOWEFFECTBLOCK effect{};
            effect.nEffect = EffectId::EffectFile;
            effect.nSpeed = 60;
            driver.window().SetFileName(path);
            driver.play(effect);
            Surface canvas(size.width(), size.height());
            plainRotate(canvas, v, 0);
            for (std::uint32_t frame = 1; frame <= 360u / std::uint32_t(file.bandWidth) + 5; ++frame) {
                ASSERT_TRUE(driver.tick());
                plainRotate(canvas, v, frame);
                ASSERT_TRUE(samePixels(Surface(driver.frame()), canvas)) << "frame " << frame;
            }
        }
    }
}

// The painter's pies of sectors `last` down to 0 on `canvas`, each over the ones before.
void paintPies(QImage& canvas, const RotateWheelMap::Key& key, const std::vector<std::uint32_t>& colours,
               int last)
{
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    const QRectF box = RotateWheelMap::boxOf(key.size);
    for (int j = last; j >= 0; --j) {
        painter.setBrush(QColor::fromRgba(colours[std::size_t(j)]));
        RotateWheelMap::paintSector(painter, box, key.bandWidth, key.clockwise, j);
    }
}

QImage patternedImage(const RotateWheelMap::Key& key)
{
    QImage image = patterned(key.size.width(), key.size.height()).image().convertToFormat(key.format);
    image.setDevicePixelRatio(key.pixelRatio);
    return image;
}

// The maps of random keys paint what the painter's pies paint, pixel for pixel, the pixels of
// sectors not shown and of no sector left as they were: band widths whose sectors are too
// many for 8 bits and those that are not, canvases of one band and of many, and pixel ratios
// other than 1 (painted whole).
TEST(EffectModesReference, WheelMapsOfRandomKeysPaintWhatThePiesPaint)
{
    std::mt19937 random(5005);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    const int firstBandWidths[] = {1, 2, 3, 10, 359, 360};
    const qreal ratios[] = {1, 1, 1, 1.5, 2, 0.75};
    for (int round = 0; round < 120; ++round) {
        RotateWheelMap::Key key;
        key.size = QSize(1 + below(round % 10 == 3 ? 1000 : 300), 1 + below(round % 10 == 7 ? 1000 : 300));
        key.format = round % 3 == 1 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        key.pixelRatio = ratios[below(6)];
        key.bandWidth = round < 6 ? firstBandWidths[round] : 1 + below(360);
        key.clockwise = below(2) == 1;
        const int top = RotateWheelMap::topSector(key.bandWidth);
        const int last = round % 2 == 0 ? top : below(top + 1);
        std::vector<std::uint32_t> colours;
        for (int j = 0; j <= top; ++j)
            colours.push_back(0xFF000000u | (std::uint32_t(j + 1) * 2654435761u >> 8));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(key.size.width()) + "x" +
                     std::to_string(key.size.height()) + ", ratio " + std::to_string(key.pixelRatio) +
                     ", b " + std::to_string(key.bandWidth) + (key.clockwise ? ", clockwise" : "") +
                     ", sectors to " + std::to_string(last));

        QImage mapped = patternedImage(key);
        QImage painted = mapped.copy();
        RotateWheelMap(key).paint(mapped, colours.data(), last);
        paintPies(painted, key, colours, last);
        ASSERT_TRUE(samePixels(Surface(mapped), Surface(painted)));
    }
}

using CanvasDrawing = void (*)(Surface&, const Values&, std::uint32_t);

void drawnByTheModes(Surface& canvas, const Values& v, std::uint32_t frame)
{
    EffectModes::drawFrame(canvas, v, frame);
}

// Plays an effect file and draws the same frames on a canvas of its own with `draw`; after
// every tick the frame shown is that canvas, also where the frame was written or made anew
// between two ticks.
void expectWholeCanvasShown(const EffectFileFixture::EffFixture& file, const QSize& size,
                            CanvasDrawing draw = drawnByTheModes, std::uint32_t frames = 40)
{
    SCOPED_TRACE(std::to_string(file.mode) + " " + std::to_string(size.width()) + "x" +
                 std::to_string(size.height()) + " shape " + std::to_string(file.shapeParam4) + " alt " +
                 std::to_string(file.altShape4) + " variant " + std::to_string(file.subMode6) + " angle " +
                 std::to_string(file.angle));
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("frames.eff"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.bytes());
    out.close();
    QString reason;
    const std::optional<EffectFileValues> values = EffectFile::parse(file.bytes(), reason);
    ASSERT_TRUE(values) << reason.toStdString();
    const Values v = EffectModes::valuesOf(values->effect, EffectModes::StackSides::WholeDegrees);

    EffectDriver driver(size);
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = EffectId::EffectFile;
    effect.nSpeed = 60;
    driver.window().SetFileName(path);
    driver.play(effect);
    Surface canvas(size.width(), size.height());
    draw(canvas, v, 0);
    for (std::uint32_t frame = 1; frame <= frames; ++frame) {
        TextEffectState& state = driver.window().state();
        if (frame % 7 == 3)
            state.m_dcFrame.fill(0x123456); // written between two ticks
        if (frame % 11 == 5)
            state.m_dcFrame.reset(size.width(), size.height(), state.m_dcFrame.format()); // made anew
        ASSERT_TRUE(driver.tick());
        draw(canvas, v, frame);
        ASSERT_TRUE(samePixels(Surface(driver.frame()), canvas)) << "frame " << frame;
    }
}

TEST(EffectModesReference, EveryTickShowsTheWholeCanvas)
{
    for (const QSize size : {QSize(70, 45), QSize(45, 70), QSize(3, 2)}) {
        EffectFileFixture::EffFixture file;
        file.frameCount = 1000;
        file.bandWidth = 4;
        file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        for (const int mode : {5000, 5001, 5002, 5005}) {
            file.mode = mode;
            expectWholeCanvasShown(file, size);
        }
        file.mode = 5004;
        for (const int shape : {0, 1})
            for (const int outward : {0, 1}) {
                file.shapeParam4 = shape;
                file.altShape4 = outward;
                expectWholeCanvasShown(file, size);
            }
        file.mode = 5006;
        for (const int variant : {0, 1, 2, 3}) {
            file.subMode6 = variant;
            expectWholeCanvasShown(file, size);
        }
    }
}

// The stripes copy each row into the window's frame as they paint it: the frame then holds
// what the canvas painted whole and copied afterwards leaves, at random angles, band widths
// and frames, with an effect area smaller than the frame, a frame of the other format, one
// with a clip (which takes the copy), and frames other drawing changed between two ticks.
TEST(EffectModesReference, StripesCopiedRowByRowLeaveWhatAWholeCopyLeaves)
{
    std::mt19937 random(5000);
    for (int round = 0; round < 60; ++round) {
        EffectFileFixture::EffFixture file;
        file.mode = 5000;
        file.frameCount = 1000;
        file.bandWidth = 1 + int(random() % 24);
        file.angle = (int(random() % 720) - 360) * 3.141592653 / 180.0;
        file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        const QSize size(1 + int(random() % 90), 1 + int(random() % 90));
        const QRect area(0, 0, int(random() % (size.width() + 1)), int(random() % (size.height() + 1)));
        const Surface::Format format =
            round % 4 == 1 ? Surface::Format::PremultipliedArgb : Surface::Format::Opaque;
        SCOPED_TRACE("round " + std::to_string(round) + " band " + std::to_string(file.bandWidth));
        EffectFilePlayback rows;
        EffectFilePlayback whole;
        ASSERT_TRUE(rows.loadBytes(file.bytes(), size));
        ASSERT_TRUE(whole.loadBytes(file.bytes(), size));
        Surface target(size.width(), size.height(), format);
        Surface expected(size.width(), size.height(), format);
        for (std::uint32_t frame = 0; frame < 12; ++frame) {
            const std::uint32_t shown = frame * 7 + std::uint32_t(random() % 5);
            if (round % 4 == 2 && frame % 3 == 1) {
                target.fillRect(QRect(2, 2, 9, 9), 0x123456);
                expected.fillRect(QRect(2, 2, 9, 9), 0x123456);
            }
            if (round % 4 == 3) {
                target.setClip(Region::rectangle(1, 1, size.width() / 2 + 1, size.height()));
                expected.setClip(Region::rectangle(1, 1, size.width() / 2 + 1, size.height()));
            }
            ASSERT_TRUE(rows.drawFrameInto(shown, target, area));
            ASSERT_TRUE(whole.drawFrame(shown));
            expected.copyFrom(area.x(), area.y(), area.width(), area.height(), whole.canvas(), area.x(),
                              area.y());
            ASSERT_TRUE(samePixels(rows.canvas(), whole.canvas())) << "canvas, frame " << shown;
            ASSERT_TRUE(samePixels(target, expected)) << "frame " << shown;
        }
    }
}

// The modes drawn by fills, in their plain form: each fill over its whole rectangle in
// order, and the stack drawn upright and then turned through new images.
void plainTurnStack(Surface& canvas, int turn)
{
    QImage turned;
    switch (turn) {
    case 0:
        turned = canvas.image().mirrored(true, false);
        break;
    case 180:
        turned = canvas.image().mirrored(false, true);
        break;
    case 90:
    case 270:
        turned = canvas.image().transformed(QTransform().rotate(turn)).mirrored(true, false);
        break;
    default:
        return;
    }
    const Surface source(turned);
    canvas.stretchFrom(canvas.rect(), source, source.rect());
}

void plainStack(Surface& canvas, const Values& v, std::uint32_t f)
{
    int turn = v.stackTurn;
    const int b = v.bandWidth;
    const auto n = std::uint32_t(canvas.height() / b + 1);
    const auto perCycle = std::uint32_t(int((long long)n * (n + 1) / 2));
    const std::uint32_t cycle = f / perCycle;
    std::uint32_t row = f % perCycle;
    const std::vector<COLORREF>& list = chosenList(v);
    if (!v.firstList.empty()) {
        canvas.fill(0);
        if (v.stackTurn == 0)
            turn = -1;
        if (!list.empty()) {
            std::uint32_t free = n;
            while (free > 0 && row >= free) {
                row -= free;
                --free;
            }
            const std::uint32_t landed = n - free;
            for (std::uint32_t k = 0; k < landed; ++k)
                canvas.fillRect(QRect(0, int(n - 1 - k) * b, canvas.width(), b),
                                cycledColour(list, cycle * n + k));
            canvas.fillRect(QRect(0, int(row) * b, canvas.width(), b),
                            cycledColour(list, cycle * n + landed));
        }
    }
    plainTurnStack(canvas, turn);
}

void plainOutline(Surface& canvas, const QRectF& rect, int b, COLORREF colour)
{
    const auto edge = [](double value, int limit) {
        return int(std::lround(std::clamp(value, -1.0, double(limit) + 1)));
    };
    const double half = b / 2.0;
    const int W = canvas.width();
    const int H = canvas.height();
    const int outerLeft = edge(rect.left() - half, W);
    const int outerTop = edge(rect.top() - half, H);
    const int outerRight = edge(rect.left() + rect.width() + half, W);
    const int outerBottom = edge(rect.top() + rect.height() + half, H);
    const int innerLeft = edge(rect.left() + half, W);
    const int innerTop = edge(rect.top() + half, H);
    const int innerRight = edge(rect.left() + rect.width() - half, W);
    const int innerBottom = edge(rect.top() + rect.height() - half, H);
    const QRect outer(QPoint(outerLeft, outerTop), QPoint(outerRight - 1, outerBottom - 1));
    if (innerRight <= innerLeft || innerBottom <= innerTop) {
        canvas.fillRect(outer, colour);
        return;
    }
    canvas.fillRect(QRect(outerLeft, outerTop, outer.width(), innerTop - outerTop), colour);
    canvas.fillRect(QRect(outerLeft, innerBottom, outer.width(), outerBottom - innerBottom), colour);
    canvas.fillRect(QRect(outerLeft, innerTop, innerLeft - outerLeft, innerBottom - innerTop), colour);
    canvas.fillRect(QRect(innerRight, innerTop, outerRight - innerRight, innerBottom - innerTop), colour);
}

// Square rings (5004) and bands (5006); circles are left to the mode itself.
void plainOutlines(Surface& canvas, const Values& v, std::uint32_t f)
{
    const bool symmetric = v.mode == EffectModes::Symmetric;
    if (symmetric ? (v.bandVariant < 0 || v.bandVariant > 3) : v.shape != 0)
        return;
    const int b = v.bandWidth;
    const int width = canvas.width();
    const int height = canvas.height();
    const auto n = std::uint32_t(diagonalOf(width, height) / (2LL * b));
    const std::int64_t limit = std::min<std::int64_t>(std::int64_t(n) + 1, std::int32_t(f));
    const std::uint32_t count = limit > 0 ? std::uint32_t(limit) : 0;
    const double halfW = width / 2;
    const double halfH = height / 2;
    const bool outwards = symmetric ? (v.bandVariant == 0 || v.bandVariant == 2) : v.outward != 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const COLORREF colour = EffectModes::pickColour(v, f - k);
        const double ring = outwards ? double(k) : double(n) - double(k);
        const double half = (ring + 0.5) * b;
        const double side = (2 * ring + 1) * b;
        if (symmetric)
            plainOutline(canvas,
                         v.bandVariant < 2 ? QRectF(halfW - half, -b, side, height + 2.0 * b)
                                           : QRectF(-b, halfH - half, width + 2.0 * b, side),
                         b, colour);
        else
            plainOutline(canvas, QRectF(halfW - half, halfH - half, side, side), b, colour);
    }
}

void plainFilledMode(Surface& canvas, const Values& v, std::uint32_t f)
{
    if (canvas.isNull())
        return;
    if (v.bandWidth <= 0) {
        if (v.mode == EffectModes::Stack)
            plainTurnStack(canvas, v.stackTurn);
        return;
    }
    const std::uint32_t s = f / std::uint32_t(v.bandWidth);
    const auto fillWith = [&](const std::vector<COLORREF>& list, bool enough) {
        if (enough)
            canvas.fill(cycledColour(list, s));
    };
    switch (v.mode) {
    case EffectModes::Flash:
        if (!v.firstList.empty())
            fillWith(chosenList(v), !v.useSecondList || v.secondList.size() >= 2);
        break;
    case EffectModes::Stack:
        plainStack(canvas, v, f);
        break;
    case EffectModes::Gradient:
        if (v.rampVariant == 0 && std::int32_t(f) > 0)
            canvas.fill(makeColourRef(std::uint8_t(s % 256), std::uint8_t(s % 256), std::uint8_t(s % 256)));
        else if (v.rampVariant == 1) {
            const std::uint32_t t = s % 768;
            const auto fade = std::uint8_t(255 - t % 256);
            canvas.fill(
                makeColourRef(t / 256 == 0 ? fade : 0, t / 256 == 1 ? fade : 0, t / 256 == 2 ? fade : 0));
        } else if (v.rampVariant == 2) {
            const std::uint32_t t = s % 1280;
            const auto r = std::uint8_t(t % 256);
            const auto fall = std::uint8_t(255 - r);
            const COLORREF hues[5] = {makeColourRef(255, r, 0), makeColourRef(fall, 255, 0),
                                      makeColourRef(0, 255, r), makeColourRef(0, fall, 255),
                                      makeColourRef(r, 0, 255)};
            canvas.fill(hues[t / 256]);
        } else if (v.rampVariant == 4) {
            if (v.useSecondList)
                fillWith(v.secondList, v.secondList.size() >= 2);
            else
                fillWith(v.firstList, !v.firstList.empty());
        }
        break;
    case EffectModes::Diffuse:
    case EffectModes::Symmetric:
        if (v.mode == EffectModes::Diffuse && v.shape == 1)
            EffectModes::drawFrame(canvas, v, f);
        else
            plainOutlines(canvas, v, f);
        break;
    default:
        break;
    }
}

// Every case of the filled modes: each frame drawn on the canvas the frame before left.
std::vector<Values> filledModeCases()
{
    std::vector<Values> cases;
    const auto add = [&](std::int32_t mode, auto&& set) {
        for (const int b : {1, 10})
            for (const bool second : {false, true}) {
                Values v;
                v.mode = mode;
                v.bandWidth = b;
                v.useSecondList = second;
                v.firstList = {0x0000FF, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFFFFFF};
                v.secondList = {0x123456, 0xABCDEF, 0x0F0F0F};
                set(v, cases);
            }
    };
    add(EffectModes::Flash, [](Values& v, std::vector<Values>& out) { out.push_back(v); });
    add(EffectModes::Stack, [](Values& v, std::vector<Values>& out) {
        for (const int turn : {-1, 0, 90, 180, 270, 45}) {
            v.stackTurn = turn;
            out.push_back(v);
        }
        v.stackTurn = 90;
        v.firstList.clear(); // the canvas turned as it stands
        out.push_back(v);
        v.secondList.clear();
        v.firstList = {0x0000FF};
        out.push_back(v); // bands of black
    });
    add(EffectModes::Gradient, [](Values& v, std::vector<Values>& out) {
        for (const int variant : {0, 1, 2, 3, 4}) {
            v.rampVariant = variant;
            out.push_back(v);
        }
    });
    add(EffectModes::Diffuse, [](Values& v, std::vector<Values>& out) {
        for (const int outward : {0, 1}) {
            v.outward = outward;
            out.push_back(v);
        }
    });
    add(EffectModes::Symmetric, [](Values& v, std::vector<Values>& out) {
        for (const int variant : {0, 1, 2, 3}) {
            v.bandVariant = variant;
            out.push_back(v);
        }
    });
    return cases;
}

TEST(EffectModesFilledReference, EveryFrameDrawsWhatThePlainFillsDraw)
{
    KeptCanvas fastCanvas;
    KeptCanvas plainCanvas;
    KeptCanvas followedCanvas;
    for (const QSize size : {QSize(255, 63), QSize(45, 70), QSize(7, 3), QSize(1, 1), QSize(1, 9)}) {
        const Surface pattern = patterned(size.width(), size.height());
        for (const Values& v : filledModeCases()) {
            Surface& fast = fastCanvas.copyOf(pattern);
            Surface& plain = plainCanvas.copyOf(pattern);
            for (std::uint32_t f = 0; f < 70; ++f) {
                EffectModes::FrameChange change;
                Surface& followed = followedCanvas.copyOf(fast); // the canvas before the frame
                ASSERT_TRUE(EffectModes::drawFrame(fast, v, f, change));
                plainFilledMode(plain, v, f);
                ASSERT_TRUE(fast.image() == plain.image() && samePixels(fast, plain))
                    << size.width() << "x" << size.height() << " mode " << v.mode << " b " << v.bandWidth
                    << " turn " << v.stackTurn << " variant " << v.rampVariant << "/" << v.bandVariant
                    << " out " << v.outward << (v.useSecondList ? " second list" : "") << " frame " << f;
                // What the change tells brings the canvas before the frame to the one after it.
                if (change.onlyFills)
                    for (const EffectModes::Fill& fill : change.fills)
                        followed.fillRect(fill.rect, fill.colour);
                else
                    followed.copyFrom(change.changed.x(), change.changed.y(), change.changed.width(),
                                      change.changed.height(), fast, change.changed.x(), change.changed.y());
                ASSERT_TRUE(samePixels(followed, fast)) << "mode " << v.mode << " frame " << f;
            }
        }
    }
}

// A played file shows the plain canvas after every tick, also where the frame was written
// or made anew between two ticks.
TEST(EffectModesFilledReference, EveryTickShowsThePlainCanvas)
{
    for (const QSize size : {QSize(255, 63), QSize(7, 3)}) {
        EffectFileFixture::EffFixture file;
        file.frameCount = 1000;
        file.bandWidth = 3;
        file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        for (const int mode : {5001, 5002, 5003, 5004, 5006}) {
            for (const double angle : {0.0, 1.57079632675, 3.1415926535}) {
                file.mode = mode;
                file.angle = angle;
                file.subMode6 = mode == 5006 ? 1 : 0;
                file.subMode3 = mode == 5003 ? 4 : 0;
                file.altShape4 = 1;
                expectWholeCanvasShown(file, size, plainFilledMode, 60);
            }
        }
    }
}

} // namespace
