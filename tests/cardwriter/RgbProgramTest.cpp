/*
 * Unit tests for RgbProgram that build programs in memory with TestProgram and TestLamp and check
 * the whole path through the class: parseLayout reads the head, port table, lamp records and frame
 * count; convertFrame turns one source frame into controller output; buildProgramHead and
 * buildGammaTable produce the controller tables; chipCode maps IC numbers. Most tests go through
 * parse, so any layout error also shows up as a failed expectation there.
 */
#include "RgbProgram.h"
#include "GoldenBytes.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// If parseLayout returns a different error, the mismatch is recorded, but the partly filled layout
// is still returned so the caller's own checks also run.
RgbProgramLayout parse(const TestProgram& program, ProgramError expected = ProgramError::None)
{
    RgbProgramLayout layout;
    const QByteArray data = program.bytes();
    EXPECT_EQ(RgbProgram::parseLayout(data, std::uint64_t(data.size()), layout), expected);
    return layout;
}

// One port of `dots` dots driven by `lamp`, with the given frames.
TestProgram onePortOf(const TestLamp& lamp, std::uint16_t dots, const QByteArray& frames)
{
    TestProgram p;
    p.dots = dots;
    p.portDots = {dots};
    // Port type 0 selects lamps[0], because port types index the lamp records.
    p.portTypes = {0};
    p.lamps = {lamp};
    p.frames = frames;
    return p;
}

QByteArray convertFirstFrame(const TestProgram& program)
{
    const RgbProgramLayout layout = parse(program);
    // The buffer is prefilled with 0x77, so any byte convertFrame leaves unwritten stands out
    // against the expected output.
    QByteArray out(int(RgbProgram::outputBytesPerFrame(layout)), '\x77');
    const std::size_t written =
        RgbProgram::convertFrame(layout, reinterpret_cast<const std::uint8_t*>(program.frames.constData()),
                                 reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_EQ(written, std::size_t(out.size()));
    return out;
}

// Every other lamp field keeps the TestLamp default, so only the pin map differs from a neutral
// lamp.
TestLamp plainLamp(std::vector<std::uint8_t> pins)
{
    TestLamp lamp;
    lamp.pins = std::move(pins);
    return lamp;
}

} // namespace

// A source frame is dots * 3 bytes, here 9. The 23 frame bytes therefore hold 2 whole frames, and
// the 5 leftover bytes are ignored.
TEST(RgbProgram, ReadsWiringLampsAndFrameCount)
{
    TestLamp white;
    white.icNum = 37;
    white.useWhite = 1;
    white.gamma = 0x22;
    white.pins = {1, 2, 3, 4};
    TestProgram p;
    p.dots = 3;
    p.portDots = {1, 2};
    p.portTypes = {1, 0};
    p.lamps = {plainLamp({1, 2, 3}), white};
    p.frames = QByteArray(9 * 2 + 5, '\1'); // two whole frames and a partial one
    const RgbProgramLayout layout = parse(p);
    EXPECT_EQ(layout.kind, ProgramKind::Plain);
    EXPECT_EQ(layout.portDots, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(layout.portTypes, (std::vector<std::uint16_t>{1, 0}));
    ASSERT_EQ(layout.lamps.size(), 2u);
    EXPECT_EQ(layout.lamps[1].icNum, 37);
    EXPECT_EQ(layout.lamps[1].useWhite, 1);
    EXPECT_FLOAT_EQ(layout.lamps[1].gammaValue, 2.2f);
    EXPECT_EQ(layout.lamps[1].pins, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    // Frames start after a 20-byte head, 4 bytes per port (two ports) and 80 bytes per lamp record
    // (two lamps): 20 + 8 + 160 = 188.
    EXPECT_EQ(layout.frameOffset, 20u + 4 * 2 + 80 * 2);
    EXPECT_EQ(layout.frameCount, 2u);
}

// Each case damages a one-port, one-lamp program and expects the error of the first table that no
// longer fits. The 80-byte lamp record starts at offset 24.
TEST(RgbProgram, RefusesDamagedFiles)
{
    TestProgram good = onePortOf(plainLamp({1, 2, 3}), 1, QByteArray(3, '\0'));
    const struct
    {
        const char* what;
        QByteArray data;
        ProgramError error;
    } cases[] = {
        {"shorter than the fixed head", good.bytes().left(17), ProgramError::BadPortTable},
        {"no ports",
         [] {
             TestProgram p;
             p.dots = 1;
             return p.bytes();
         }(),
         ProgramError::BadPortTable},
        {"port table past the end", good.bytes().left(19), ProgramError::BadPortTable},
        {"more ports than the head holds",
         [] {
             TestProgram p;
             p.dots = 1;
             // There are 315 port entries but only one dot, so the port table cannot be valid.
             p.portDots.assign(315, 1);
             p.portTypes.assign(315, 0);
             p.lamps = {plainLamp({1})};
             return p.bytes();
         }(),
         ProgramError::BadPortTable},
        {"ports wire more dots than a frame holds",
         [&] {
             TestProgram p = good;
             p.portDots = {2};
             return p.bytes();
         }(),
         ProgramError::BadPortTable},
        {"lamp records past the end", good.bytes().left(20 + 4 + 40), ProgramError::BadLampTypes},
        {"port names a missing lamp record",
         [&] {
             TestProgram p = good;
             p.portTypes = {1};
             return p.bytes();
         }(),
         ProgramError::BadLampTypes},
        {"more than 64 pins",
         [&] {
             QByteArray b = good.bytes();
             // Byte 15 of the first lamp record is set to 65, one more than the 64-pin limit named
             // by the case.
             b[24 + 15] = char(65);
             return b;
         }(),
         ProgramError::BadLampTypes},
    };
    // The case description is streamed into the failure message to show which case failed.
    for (const auto& c : cases) {
        RgbProgramLayout layout;
        EXPECT_EQ(RgbProgram::parseLayout(c.data, std::uint64_t(c.data.size()), layout), c.error) << c.what;
    }
}

TEST(RgbProgram, FrameCountEdgeCases)
{
    // Less than one frame after the lamp records: no frames, no data.
    TestProgram shortOne = onePortOf(plainLamp({1, 2, 3}), 4, QByteArray(11, '\1'));
    // Four dots make a 12-byte frame, so 11 frame bytes give 11 / 12 = 0 frames.
    EXPECT_EQ(parse(shortOne).frameCount, 0u);
    EXPECT_EQ(RgbProgram::dataLength(parse(shortOne)), 0u);
    // No dots at all: a frame has no bytes, so there are no frames (never a division by zero).
    TestProgram noDots = onePortOf(plainLamp({1, 2, 3}), 0, QByteArray(30, '\1'));
    noDots.dots = 0;
    EXPECT_EQ(parse(noDots).frameCount, 0u);
}

// The program kind comes from the file's magic: the default TestProgram magic gives Plain and RZIP
// gives Compressed. Unknown magic and a missing file both give Missing.
TEST(RgbProgram, KindFromMagic)
{
    QTemporaryDir dir;
    TestProgram p = onePortOf(plainLamp({1, 2, 3}), 1, QByteArray(3, '\0'));
    EXPECT_EQ(RgbProgram::checkProgramKind(p.save(dir.filePath("a.rgb"))), ProgramKind::Plain);
    p.magic = "RZIP";
    EXPECT_EQ(RgbProgram::checkProgramKind(p.save(dir.filePath("b.rgb"))), ProgramKind::Compressed);
    p.magic = "RGB1";
    EXPECT_EQ(RgbProgram::checkProgramKind(p.save(dir.filePath("c.rgb"))), ProgramKind::Missing);
    EXPECT_EQ(RgbProgram::checkProgramKind(dir.filePath("none.rgb")), ProgramKind::Missing);
}

TEST(RgbProgram, TwelvePinLampOnTenDots)
{
    TestLamp lamp = plainLamp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    QByteArray frame;
    for (int i = 1; i <= 30; ++i)
        frame.append(char(i));
    const TestProgram p = onePortOf(lamp, 10, frame);
    // Twelve pins at 3 bytes per dot cover 4 dots, so 10 dots need ceil(10 / 4) = 3 lamps and 3 *
    // 12 = 36 output bytes.
    const PortGeometry g = RgbProgram::portGeometry(parse(p).lamps[0], 10);
    EXPECT_EQ(g.sourceBytesPerLamp, 12u); // 4 dots per lamp
    EXPECT_EQ(g.outputBytes, 36u);        // 3 lamps
    QByteArray expected = frame;
    // The third lamp reads source bytes 24 to 35, but the frame ends at 30, so its last six
    // outputs are zero.
    expected.append(QByteArray(6, '\0')); // the last lamp reads past the frame: zeros
    EXPECT_TRUE(sameBytes(convertFirstFrame(p), expected));
}

TEST(RgbProgram, PlainLampPercentages)
{
    // Each adjustment is a percentage applied to the source byte with the fraction dropped. At 50
    // percent, 255 becomes 127, 1 becomes 0 and 3 becomes 1. White balance 50/20/0 turns 200 into
    // 100, 40 and 0.
    const struct
    {
        const char* what;
        int red, green, blue, rate;
        QByteArray source, expected;
    } cases[] = {
        {"all at 100 percent", 100, 100, 100, 100, bytes({255, 1, 128}), bytes({255, 1, 128})},
        {"brightness 50", 100, 100, 100, 50, bytes({255, 1, 3}), bytes({127, 0, 1})},
        {"white balance per colour", 50, 20, 0, 100, bytes({200, 200, 200}), bytes({100, 40, 0})},
    };
    for (const auto& c : cases) {
        TestLamp lamp = plainLamp({1, 2, 3});
        lamp.adjustRed = std::uint8_t(c.red);
        lamp.adjustGreen = std::uint8_t(c.green);
        lamp.adjustBlue = std::uint8_t(c.blue);
        lamp.whiteRate = std::uint8_t(c.rate);
        EXPECT_TRUE(sameBytes(convertFirstFrame(onePortOf(lamp, 1, c.source)), c.expected)) << c.what;
    }
}

// Pin n outputs byte n - 1 of the dot, and pin 0 outputs a zero.
TEST(RgbProgram, PinOrderAndUnusedPins)
{
    // Pins 3, 0, 1, 2: blue, nothing, red, green of the dot.
    EXPECT_TRUE(sameBytes(convertFirstFrame(onePortOf(plainLamp({3, 0, 1, 2}), 1, bytes({10, 20, 30}))),
                          bytes({30, 0, 10, 20})));
}

// With useWhite set, each dot takes four pins, so eight pins cover two dots.
TEST(RgbProgram, WhiteChannelLamp)
{
    // Two dots per lamp: pin 4 is the white of dot 0, pin 5 the red of dot 1.
    TestLamp lamp = plainLamp({1, 2, 3, 4, 5, 6, 7, 8});
    lamp.useWhite = 1;
    const QByteArray frame = bytes({200, 100, 50, 10, 20, 30});
    // Here the white value is the dot's smallest colour, which is then taken off each colour. Dot
    // 0 (200, 100, 50) gives 150, 50, 0 with white 50, and dot 1 (10, 20, 30) gives 0, 10, 20 with
    // white 10.
    EXPECT_TRUE(sameBytes(convertFirstFrame(onePortOf(lamp, 2, frame)),
                          bytes({150, 50, 0, 50, 0, 10, 20, 10}))) // energy saving: colour minus white
        << "energy saving";
    lamp.rgbwModeFlag = 1;
    lamp.adjustAddBright = 50;
    // With rgbwModeFlag set, the colours pass through unchanged and white is the smallest colour
    // times adjustAddBright. Dot 0 gets 50 * 50 % = 25 and dot 1 gets 10 * 50 % = 5.
    EXPECT_TRUE(sameBytes(convertFirstFrame(onePortOf(lamp, 2, frame)),
                          bytes({200, 100, 50, 25, 10, 20, 30, 5}))) // brighten: white = min * 50 %
        << "brighten";
    lamp.whiteRate = 50;
    lamp.adjustWhite = 50;
    // Brightness halves the colours (200 to 100 and 10 to 5). White goes through three 50 percent
    // factors: 50 becomes about 6.25, stored as 6, and 10 becomes 1.
    EXPECT_TRUE(
        sameBytes(convertFirstFrame(onePortOf(lamp, 2, frame)), bytes({100, 50, 25, 6, 5, 10, 15, 1})))
        << "brighten with brightness and white balance";
}

TEST(RgbProgram, PortsFollowEachOtherInFrame)
{
    TestProgram p;
    p.dots = 3;
    p.portDots = {1, 1, 1};
    p.portTypes = {0, 1, 0};
    p.lamps = {plainLamp({1, 2, 3}), plainLamp({0, 0})}; // the middle port's lamp uses no pins
    p.frames = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const RgbProgramLayout layout = parse(p);
    // Each port consumes its dots * 3 source bytes in order. The middle port's bytes 4, 5 and 6
    // are skipped and add no output, so only 3 + 3 bytes remain.
    EXPECT_EQ(RgbProgram::outputBytesPerFrame(layout), 6u);
    EXPECT_TRUE(sameBytes(convertFirstFrame(p), bytes({1, 2, 3, 7, 8, 9})));
}

TEST(RgbProgram, ProgramHeadFieldByField)
{
    TestLamp tm = plainLamp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    tm.icNum = 20;
    TestLamp rgbw = plainLamp({1, 2, 3, 4});
    rgbw.icNum = 37;
    rgbw.useWhite = 1;
    rgbw.grayBit = 12;
    TestProgram p;
    p.dots = 15;
    p.portDots = {10, 5};
    p.portTypes = {0, 1};
    p.lamps = {tm, rgbw};
    // The head is a 4096-byte block filled with 0xFF. Multi-byte fields are big-endian, and each
    // port entry takes 13 bytes after the 6-byte start.
    QByteArray expected(4096, '\xFF');
    // Port 0 has 10 dots on a 12-pin lamp, which needs 3 lamps and 36 bytes. Port 1 has 5 dots on
    // a four-pin white lamp, which needs 5 lamps and 20 bytes.
    expected.replace(0, 6 + 26,
                     bytes({
                         0x00, 0x00, 0x00, 0x38, // 0-3: output bytes per frame, 36 + 20
                         0x00, 0x02,             // 4-5: ports
                         0x00, 0x00, 0x00, 0x24, 0xFF, 0xFF, 0xFF, 0xFF, // port 0: index, 36 bytes, filler
                         0x06, 0x08, 0x00, 0x33, 0x00,                   //   chip code of IC 20, 8 bits, RGB
                         0x00, 0x01, 0x00, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, // port 1: index, 20 bytes, filler
                         0x0F, 0x0C, 0x00, 0x44, 0x00, //   chip code of IC 37, 12 bits, RGBW
                     }));
    EXPECT_TRUE(sameBytes(RgbProgram::buildProgramHead(parse(p), true), expected));

    // Without lamp entries, the first field is the source frame size, 15 dots * 3 = 45 (0x2D),
    // instead of the output size.
    QByteArray withoutLamps(4096, '\xFF');
    withoutLamps.replace(0, 6, bytes({0x00, 0x00, 0x00, 0x2D, 0x00, 0x02})); // 3D and n only
    EXPECT_TRUE(sameBytes(RgbProgram::buildProgramHead(parse(p), false), withoutLamps));
}

TEST(RgbProgram, GammaTable)
{
    TestLamp lamp = plainLamp({1, 2, 3});
    const RgbProgramLayout linear = parse(onePortOf(lamp, 1, {}));
    const QByteArray identity = RgbProgram::buildGammaTable(linear);
    // The table holds 256 levels as 16-bit big-endian entries. With default lamp settings, each
    // entry equals its level.
    ASSERT_EQ(identity.size(), 512);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(sameBytes(identity.mid(2 * i, 2), bytes({0, i}))) << i;

    // Each entry is about (2^grayBit - 1) * (level / 255)^gamma. For example, 4095 * (128 /
    // 255)^2.2 is about 899, and level 255 reaches the 4095 maximum.
    lamp.grayBit = 12;
    lamp.gamma = 0x22;
    const QByteArray curve = RgbProgram::buildGammaTable(parse(onePortOf(lamp, 1, {})));
    const struct
    {
        int level;
        int value;
    } points[] = {{0, 0}, {1, 0}, {64, 196}, {128, 899}, {200, 2400}, {255, 4095}};
    for (const auto& pt : points)
        EXPECT_TRUE(sameBytes(curve.mid(2 * pt.level, 2), bytes({pt.value >> 8, pt.value & 0xFF})))
            << pt.level;

    lamp.grayBit = 16;
    lamp.gamma = 0x2C; // a low nibble of 12 reads as 2.12
    const QByteArray deep = RgbProgram::buildGammaTable(parse(onePortOf(lamp, 1, {})));
    // 65535 * (128 / 255)^2.12 is about 15200, and level 255 hits the 16-bit maximum of 0xFFFF.
    EXPECT_TRUE(sameBytes(deep.mid(2 * 128, 2), bytes({15202 >> 8, 15202 & 0xFF})));
    EXPECT_TRUE(sameBytes(deep.mid(2 * 255, 2), bytes({0xFF, 0xFF})));

    // A gray depth above 16 bits makes buildGammaTable return an empty table instead of truncating
    // values.
    lamp.grayBit = 17; // does not fit 16-bit entries
    EXPECT_TRUE(RgbProgram::buildGammaTable(parse(onePortOf(lamp, 1, {}))).isEmpty());
}

// Rows are not in icNum order because some codes cover separate icNum values, such as 37 and 62.
// The values 68 and 99, which lie past the table, map to 0 like icNum 0.
TEST(RgbProgram, ChipCodes)
{
    // icNum -> controller chip code, every range of the code table at both ends.
    const int table[][2] = {
        {0, 0},   {1, 1},   {2, 1},   {3, 2},   {4, 2},   {5, 3},   {6, 4},   {9, 4},   {10, 26}, {12, 26},
        {13, 5},  {16, 5},  {17, 6},  {20, 6},  {21, 7},  {23, 7},  {24, 8},  {25, 27}, {26, 27}, {27, 9},
        {28, 9},  {29, 10}, {30, 10}, {31, 11}, {32, 11}, {33, 12}, {34, 12}, {35, 13}, {36, 14}, {37, 15},
        {62, 15}, {38, 16}, {41, 16}, {42, 17}, {45, 17}, {46, 18}, {47, 18}, {63, 18}, {48, 19}, {49, 19},
        {50, 20}, {51, 20}, {52, 21}, {53, 22}, {56, 22}, {66, 22}, {57, 23}, {59, 23}, {64, 23}, {60, 24},
        {65, 24}, {61, 25}, {67, 28}, {68, 0},  {99, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(RgbProgram::chipCode(row[0]), row[1]) << "icNum " << row[0];
}
