// Lamp-effect files (.eff): the reader over fixtures laid out field by field as the designer
// writes them, the seven drawing modes frame by frame, and effect-file items played in a
// headless text window (frame rate, end after the last frame, bad files).
#include "EffectFile.h"
#include "EffectDriver.h"
#include "EffectFileFields.h"
#include "EffectFileFixture.h"
#include "EffectModes.h"
#include "PlaybackLogCapture.h"
#include "StandInFiles.h"
#include "Surface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using EffectFileFixture::EffFixture;
using EffectFileFixture::kBlue;
using EffectFileFixture::kGreen;
using EffectFileFixture::kRed;
using EffectFileFixture::kWhite;
constexpr COLORREF kPaper = 0x336699; // what a canvas holds before a frame

TEST(EffectFile, ReadsEveryFieldInTheDesignersOrder)
{
    EffFixture fixture;
    fixture.frameCount = 300;
    fixture.frameRate = 10;
    fixture.mode = 5005;
    fixture.bandWidth = 45;
    fixture.angle = 1.57079632675;
    fixture.text = QStringLiteral("ab");
    fixture.faceName = QString(300, QChar(u'x')); // the long length form
    fixture.subMode3 = 2;
    fixture.altShape4 = 1;
    fixture.shapeParam4 = 1;
    fixture.useList2 = 1;
    fixture.altShape5 = 1;
    fixture.subMode6 = 3;
    fixture.list2 = {kWhite, kBlue};
    QString reason;
    const std::optional<EffectFileValues> v = EffectFile::parse(fixture.bytes(), reason);
    ASSERT_TRUE(v) << reason.toStdString();
    EXPECT_EQ(v->nFrameCount, 300);
    EXPECT_EQ(v->nFrameRate, 10);
    EXPECT_EQ(v->effect.nEffectKind, 5005);
    EXPECT_EQ(v->effect.nStep, 45);
    EXPECT_EQ(v->effect.dAngle, 1.57079632675);
    EXPECT_EQ(v->effect.nColorScheme, 2);
    EXPECT_EQ(v->effect.bDiffuseOut, 1);
    EXPECT_EQ(v->effect.nDiffuseShape, 1);
    EXPECT_EQ(v->effect.bGradientTransition, 1);
    EXPECT_EQ(v->effect.bClockwise, 1);
    EXPECT_EQ(v->effect.nSymmetricMode, 3);
    EXPECT_EQ(v->effect.vecKeyColors, (std::vector<COLORREF>{kRed, kGreen, kBlue}));
    EXPECT_EQ(v->effect.vecTransColors, (std::vector<COLORREF>{kWhite, kBlue}));
}

TEST(EffectFile, RefusesFilesThatEndEarlyOrCannotSetTheFrameTimer)
{
    const QByteArray good = EffFixture{}.bytes();
    QString reason;
    // Every cut, down to nothing, ends before a field does.
    for (int length = 0; length < good.size(); ++length)
        EXPECT_FALSE(EffectFile::parse(good.left(length), reason)) << "cut at " << length;
    EffFixture rate0;
    rate0.frameRate = 0;
    EXPECT_FALSE(EffectFile::parse(rate0.bytes(), reason));
    EXPECT_TRUE(reason.contains(QLatin1String("frame rate")));
    EffFixture negativeRate;
    negativeRate.frameRate = -5;
    EXPECT_FALSE(EffectFile::parse(negativeRate.bytes(), reason));
    // A count past the file: the first list claims 1000 colours and holds 3.
    QByteArray counted = good;
    const int listAt = good.size() - 4 - 3 * 4 - 4;
    qToLittleEndian<std::int32_t>(1000, counted.data() + listAt);
    EXPECT_FALSE(EffectFile::parse(counted, reason));
    // A negative count is no colours.
    QByteArray negative = good.left(listAt);
    negative.append("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
    const std::optional<EffectFileValues> none = EffectFile::parse(negative, reason);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->effect.vecKeyColors.empty());
}

// A FIFO, a device or a file larger than any effect named as an effect file: the read returns
// at once with the reason, naming the file, instead of holding the window's thread or filling
// its memory.
TEST(EffectFile, OnlyARegularFileWithinTheBoundIsRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.eff"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString zero = folder.filePath(QStringLiteral("zero.eff"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString large = folder.filePath(QStringLiteral("large.eff"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(EffFixture{}.bytes()) > 0);
        ASSERT_TRUE(file.resize(kMaxEffectFileBytes + 1)); // sparse: no disk used
    }
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {{fifo, "FIFO"}, {zero, "device"}, {large, "too large"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        QString reason;
        std::optional<EffectFileValues> values;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] {
            values = EffectFile::read(c.path, reason);
        })) << "the read was held";
        EXPECT_FALSE(values);
        EXPECT_TRUE(reason.contains(c.path)) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    }
}

EffectModes::Values valuesOf(int mode, int b, std::vector<COLORREF> list1, std::vector<COLORREF> list2 = {})
{
    EffectModes::Values v;
    v.mode = mode;
    v.bandWidth = b;
    v.firstList = std::move(list1);
    v.secondList = std::move(list2);
    return v;
}

// The designer stores whole degrees as radians with pi taken as 3.1415926535; the effect
// files and the preview both turn every one of them back into the same whole degree.
TEST(EffectModes, StoredWholeDegreesComeBackWholeForFilesAndPreview)
{
    EffectFileRecord record;
    for (int degrees = -359; degrees <= 359; ++degrees) {
        record.dAngle = degrees * 3.1415926535 / 180;
        for (const auto sides :
             {EffectModes::StackSides::WholeDegrees, EffectModes::StackSides::DesignersAngles})
            ASSERT_EQ(EffectModes::valuesOf(record, sides).moveDegrees, degrees) << int(sides);
    }
    record.dAngle = std::nan("");
    EXPECT_EQ(EffectModes::valuesOf(record, EffectModes::StackSides::DesignersAngles).moveDegrees, 0);
    record.dAngle = 1e300;
    EXPECT_EQ(EffectModes::valuesOf(record, EffectModes::StackSides::WholeDegrees).moveDegrees, 0);
}

TEST(EffectModes, AStackStandsOnASideByWholeDegreesOrOnlyAtTheDesignersAngles)
{
    const struct
    {
        double angle;
        int byDegrees;  // effect files
        int byDesigner; // the preview
    } cases[] = {
        {0.0, 0, 0},
        {1.57079632675, 90, 90},
        {3.1415926535, 180, 180},
        {4.71238898025, 270, 270},
        {1.5707963267948966, 90, -1}, // the exact pi / 2 is none of the designer's angles
        {1.58, 90, -1},
        {6.283185307, 360, -1},
    };
    EffectFileRecord record;
    record.nEffectKind = EffectModes::Stack;
    for (const auto& c : cases) {
        record.dAngle = c.angle;
        EXPECT_EQ(EffectModes::valuesOf(record, EffectModes::StackSides::WholeDegrees).stackTurn, c.byDegrees)
            << c.angle;
        EXPECT_EQ(EffectModes::valuesOf(record, EffectModes::StackSides::DesignersAngles).stackTurn,
                  c.byDesigner)
            << c.angle;
    }
}

TEST(EffectModes, ValuesComeFromTheRecordsFields)
{
    EffectFileRecord record;
    record.nEffectKind = 5004;
    record.nStep = 7;
    record.nColorScheme = 2;
    record.bDiffuseOut = 1;
    record.nDiffuseShape = 1;
    record.bGradientTransition = 1;
    record.bClockwise = 1;
    record.nSymmetricMode = 3;
    record.vecKeyColors = {kRed, kGreen};
    record.vecTransColors = {kBlue};
    const EffectModes::Values v = EffectModes::valuesOf(record, EffectModes::StackSides::WholeDegrees);
    EXPECT_EQ(v.mode, 5004);
    EXPECT_EQ(v.bandWidth, 7);
    EXPECT_EQ(v.rampVariant, 2);
    EXPECT_EQ(v.outward, 1);
    EXPECT_EQ(v.shape, 1);
    EXPECT_EQ(v.useSecondList, 1);
    EXPECT_EQ(v.clockwise, 1);
    EXPECT_EQ(v.bandVariant, 3);
    EXPECT_EQ(v.firstList, record.vecKeyColors);
    EXPECT_EQ(v.secondList, record.vecTransColors);
}

TEST(EffectModes, PickColourChoosesAListAndNeedsTheFirst)
{
    EffectModes::Values v = valuesOf(5001, 1, {kRed, kGreen, kBlue});
    EXPECT_EQ(EffectModes::pickColour(v, 4), kGreen);
    v.useSecondList = 1;
    v.secondList = {kWhite};
    EXPECT_EQ(EffectModes::pickColour(v, 0), 0u) << "a second list of one colour gives black";
    v.secondList = {kWhite, kBlue};
    EXPECT_EQ(EffectModes::pickColour(v, 3), kBlue);
    v.firstList.clear();
    EXPECT_EQ(EffectModes::pickColour(v, 0), 0u) << "no first list: black whichever list is chosen";
    v = valuesOf(5001, 0, {kRed});
    EXPECT_EQ(EffectModes::pickColour(v, 0), 0u);
}

Surface paper(int width, int height)
{
    Surface canvas(width, height);
    canvas.fill(kPaper);
    return canvas;
}

COLORREF drawnAt(const EffectModes::Values& v, std::uint32_t frame, int x, int y, int width = 40,
                 int height = 20)
{
    Surface canvas = paper(width, height);
    EffectModes::drawFrame(canvas, v, frame);
    return canvas.colourAt(x, y);
}

TEST(EffectModes, OneColourAndRampsFillTheCanvasByFrame)
{
    const EffectModes::Values flash = valuesOf(5001, 10, {kRed, kGreen, kBlue});
    for (const auto& [frame, colour] :
         {std::pair{0u, kRed}, {9u, kRed}, {10u, kGreen}, {29u, kBlue}, {30u, kRed}})
        EXPECT_EQ(drawnAt(flash, frame, 5, 5), colour) << "flash frame " << frame;

    struct Ramp
    {
        int variant;
        int b;
        std::uint32_t frame;
        COLORREF colour;
    };
    const Ramp ramps[] = {
        {0, 10, 0, kPaper}, // frame 0 draws nothing
        {0, 10, 9, 0},
        {0, 10, 10, makeColourRef(1, 1, 1)},
        {0, 10, 2560, 0},
        {1, 1, 0, makeColourRef(255, 0, 0)},
        {1, 1, 255, 0},
        {1, 1, 256, makeColourRef(0, 255, 0)},
        {1, 1, 768, makeColourRef(255, 0, 0)},
        {2, 1, 256, makeColourRef(255, 255, 0)},
        {2, 1, 1279, makeColourRef(255, 0, 255)},
        {2, 1, 1280, makeColourRef(255, 0, 0)},
        {3, 1, 5, kPaper},
        {4, 2, 3, kGreen},
    };
    for (const Ramp& ramp : ramps) {
        EffectModes::Values v = valuesOf(5003, ramp.b, {kRed, kGreen});
        v.rampVariant = ramp.variant;
        EXPECT_EQ(drawnAt(v, ramp.frame, 3, 3), ramp.colour)
            << "variant " << ramp.variant << " frame " << ramp.frame;
    }
}

TEST(EffectModes, NestedOutlinesSitAroundTheCentre)
{
    // 60 x 80: D = 100; b = 10 at frame 3: colours PickColor(3), (2), (1) from the outline out.
    const std::vector<COLORREF> list = {kRed, kGreen, kBlue, kWhite};
    EffectModes::Values v = valuesOf(5004, 10, list);
    v.outward = 1; // sides 10, 30 and 50
    EXPECT_EQ(drawnAt(v, 3, 30, 40, 60, 80), kWhite);
    EXPECT_EQ(drawnAt(v, 3, 30, 25, 60, 80), kBlue);
    EXPECT_EQ(drawnAt(v, 3, 30, 15, 60, 80), kGreen);
    EXPECT_EQ(drawnAt(v, 3, 30, 5, 60, 80), kPaper);
    EXPECT_EQ(drawnAt(v, 0, 30, 40, 60, 80), kPaper) << "frame 0 draws nothing";
    v.outward = 0; // sides 110, 90 and 70: only the last reaches the canvas, at its top and bottom
    EXPECT_EQ(drawnAt(v, 3, 30, 5, 60, 80), kGreen);
    EXPECT_EQ(drawnAt(v, 3, 30, 75, 60, 80), kGreen);
    EXPECT_EQ(drawnAt(v, 3, 30, 40, 60, 80), kPaper);
    v.shape = 1; // circles inscribed in the same squares
    v.outward = 1;
    EXPECT_EQ(drawnAt(v, 3, 30, 40, 60, 80), kWhite);
    EXPECT_EQ(drawnAt(v, 3, 40, 45, 60, 80), kBlue)
        << "between the circles of sides 10 and 30 from the centre";
    v.shape = 2;
    EXPECT_EQ(drawnAt(v, 3, 30, 40, 60, 80), kPaper);

    // Band outlines, variant 0, frame 2: (25, -10, 10 x 100) and (15, -10, 30 x 100).
    EffectModes::Values bands = valuesOf(5006, 10, list);
    for (const auto& [x, colour] :
         {std::pair{15, kGreen}, {25, kBlue}, {35, kBlue}, {45, kGreen}, {5, kPaper}})
        EXPECT_EQ(drawnAt(bands, 2, x, 40, 60, 80), colour) << "x " << x;
    bands.bandVariant = 2; // the same about the horizontal centre line
    EXPECT_EQ(drawnAt(bands, 2, 30, 35, 60, 80), kBlue);
    EXPECT_EQ(drawnAt(bands, 2, 30, 55, 60, 80), kGreen);
}

TEST(EffectModes, WheelSectorsTurnClockwiseFromTheXAxis)
{
    // b = 90 at frame 0: two quarters; entry 4294967295 mod 4 = 3 for the second.
    EffectModes::Values v = valuesOf(5005, 90, {kRed, kGreen, kBlue, kWhite});
    EXPECT_EQ(drawnAt(v, 0, 10, 5), kRed) << "sector 0: 180 to 270 degrees, the upper left";
    EXPECT_EQ(drawnAt(v, 0, 10, 15), kWhite) << "sector 1: 90 to 180 degrees, the lower left";
    EXPECT_EQ(drawnAt(v, 0, 30, 5), kPaper);
    v.clockwise = 1;
    EXPECT_EQ(drawnAt(v, 0, 30, 5), kRed) << "sector 0: 270 to 360, the upper right";
    EXPECT_EQ(drawnAt(v, 0, 30, 15), kWhite) << "sector 1: 0 to 90, the lower right";
    // From frame 3 on the whole wheel turns: the upper right holds entry f - 1 a frame later.
    EXPECT_EQ(drawnAt(v, 4, 30, 5), drawnAt(v, 5, 30, 15));
}

TEST(EffectModes, BandsFallPileUpAndTurnToTheirSide)
{
    // 64 high, b = 8: n = 9 rows, the first band comes to rest below the canvas; at frame 9
    // only the second band is seen, at the top, in colour 1.
    EffectModes::Values v = valuesOf(5002, 8, {kRed, kGreen, kBlue});
    v.stackTurn = 0;
    EXPECT_EQ(drawnAt(v, 9, 20, 3, 40, 64), kGreen);
    EXPECT_EQ(drawnAt(v, 9, 20, 60, 40, 64), 0u);
    EXPECT_EQ(drawnAt(v, 16, 20, 60, 40, 64), kGreen) << "the second band rests in row 7";
    v.stackTurn = 180; // the pile stands at the top
    EXPECT_EQ(drawnAt(v, 16, 20, 3, 40, 64), kGreen);
    v.stackTurn = 90; // at the right: rows become columns, stretched to the width
    EXPECT_EQ(drawnAt(v, 16, 36, 30, 40, 64), kGreen);
    EXPECT_EQ(drawnAt(v, 16, 3, 30, 40, 64), 0u);
}

TEST(EffectModes, StripesMoveBandWidthPixelsAFrameInTheirDirection)
{
    // Direction 0: vertical stripes moving right; 180: moving left.
    for (const auto& [degrees, shift] : {std::pair{0, 4}, {180, -4}}) {
        EffectModes::Values v = valuesOf(5000, 4, {kRed, kGreen, kBlue});
        v.moveDegrees = degrees;
        Surface before = paper(40, 20);
        Surface after = paper(40, 20);
        EffectModes::drawFrame(before, v, 5);
        EffectModes::drawFrame(after, v, 6);
        for (int x = 8; x < 32; ++x) {
            EXPECT_EQ(before.colourAt(x, 3), before.colourAt(x, 17)) << "stripes are vertical";
            EXPECT_EQ(after.colourAt(x + shift, 10), before.colourAt(x, 10)) << degrees << " x " << x;
        }
    }
}

TEST(EffectModes, NoBandWidthLeavesTheCanvasAndUnknownModesDrawNothing)
{
    for (int mode = 5000; mode <= 5006; ++mode) {
        EffectModes::Values v = valuesOf(mode, 0, {kRed, kGreen});
        EXPECT_EQ(drawnAt(v, 7, 10, 10), kPaper) << mode;
    }
    Surface canvas = paper(8, 8);
    EXPECT_FALSE(EffectModes::drawFrame(canvas, valuesOf(5007, 1, {kRed}), 1));
    EXPECT_EQ(canvas.colourAt(0, 0), kPaper);
}

// Effect-file items in a headless text window.
class EffectFileItem : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    EffectDriver driver{QSize(40, 20)};

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void play(const QString& path)
    {
        WINDOWEFFECTBLOCK effect{};
        effect.nEffect = EffectId::EffectFile;
        effect.nSpeed = 60;
        driver.window().SetFileName(path);
        driver.play(effect);
    }

    int period() const { return driver.shell().timerPeriod(CShowTextDlg::kFrameTimer); }
    COLORREF shown() const { return colourRefFromPixel(driver.frame().pixel(20, 10)); }
};

TEST_F(EffectFileItem, PlaysEveryFrameAtItsRateAndEndsAfterTheLast)
{
    play(write(QStringLiteral("flash.eff"), EffFixture{}.bytes())); // 100 frames at 25 a second
    EXPECT_EQ(period(), 40);
    driver.tick();
    EXPECT_EQ(shown(), kRed);
    while (driver.ticks() < 10)
        driver.tick();
    EXPECT_EQ(shown(), kGreen);
    while (driver.ticks() < 25)
        driver.tick();
    EXPECT_EQ(shown(), kBlue);
    EXPECT_EQ(driver.runUntilEnd(500), 101) << "frames 0 to 100, then the end";
    const HeadlessPlatform::Post& done = driver.platform().posts().back();
    EXPECT_EQ(done.message, 1124u);
    EXPECT_EQ(done.threadId, EffectDriver::kCallerThread);
    EXPECT_FALSE(driver.tick());

    // A text item after it ticks at the text effects' own rate again.
    WINDOWEFFECTBLOCK text{};
    text.nEffect = EffectId::MoveDown;
    text.nSpeed = 100;
    driver.play(text);
    EXPECT_EQ(period(), 60);
}

TEST_F(EffectFileItem, BadFilesEndTheItemOnItsFirstTickWithAReason)
{
    EffFixture rate0;
    rate0.frameRate = 0;
    QByteArray pastTheEnd = EffFixture{}.bytes();
    qToLittleEndian<std::int32_t>(50, pastTheEnd.data() + pastTheEnd.size() - 4 - 3 * 4 - 4);
    const QString cases[] = {
        QString(),
        QDir(folder.path()).filePath(QStringLiteral("missing.eff")),
        write(QStringLiteral("empty.eff"), QByteArray()),
        write(QStringLiteral("cut.eff"), EffFixture{}.bytes().left(150)),
        write(QStringLiteral("rate0.eff"), rate0.bytes()),
        write(QStringLiteral("count.eff"), pastTheEnd),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        PlaybackLogCapture log;
        play(path);
        EXPECT_EQ(driver.runUntilEnd(10), 1);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().contains(QLatin1String("not played")));
    }
}

// A window whose list plays a file it refuses again and again says so once for that file (not at
// every cycle), once more for another such file, and again once the file played in between; a
// second window says it for itself.
TEST_F(EffectFileItem, ARefusedFileIsSaidOnceForEachFileInAWindow)
{
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("missing.eff"));
    const QString cut = write(QStringLiteral("cut.eff"), EffFixture{}.bytes().left(150));
    PlaybackLogCapture log;
    const auto cycles = [&](const QString& path, int count) {
        for (int cycle = 0; cycle < count; ++cycle) {
            play(path);
            driver.runUntilEnd(200);
        }
    };
    cycles(missing, 15);
    EXPECT_EQ(log.lines().size(), 1);
    cycles(cut, 3);
    cycles(missing, 3);
    EXPECT_EQ(log.lines().size(), 2);

    write(QStringLiteral("missing.eff"), EffFixture{}.bytes());
    cycles(missing, 1);
    QFile::remove(missing);
    cycles(missing, 3);
    EXPECT_EQ(log.lines().size(), 3) << "said again once it had played";

    EffectDriver second{QSize(40, 20)};
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = EffectId::EffectFile;
    second.window().SetFileName(missing);
    second.play(effect);
    second.runUntilEnd(10);
    EXPECT_EQ(log.lines().size(), 4);
    for (const QString& line : log.lines())
        EXPECT_TRUE(line.contains(QLatin1String("not played"))) << line.toStdString();
}

} // namespace
