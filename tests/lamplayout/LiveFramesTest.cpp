/*
 * Tests how live-output frames are built and sent: the chip-code mapping, the online pass (start
 * command, port table, pixel chunks of the current port, gamma frame), the debug box's bitmap
 * frames, the tick timing, and the raw sender over a fake capture backend. The helpers collect a
 * pass's payloads, build a snapshot with given lamp counts and an identity gamma table, read
 * big-endian fields, check the frame envelope and put each port's data back together from its
 * chunks. The sender fixture opens one fake adapter before each test and reads back what reached
 * the wire.
 */
#include "BoxFrames.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "ChipCode.h"
#include "FakeCapture.h"
#include "LiveSender.h"
#include "LiveTick.h"
#include "OnlineFrames.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Every payload of a send pass, in order.
std::vector<Bytes> passFrames(const LiveSnapshot& s, int extraDots, bool testColour)
{
    std::vector<Bytes> frames;
    // sendPass hands out each payload as a pointer and a length, and each one is copied into its
    // own vector so that the collected frames own their bytes.
    OnlineFrames::sendPass(s, extraDots, testColour,
                           [&](const std::uint8_t* p, std::size_t n) { frames.emplace_back(p, p + n); });
    return frames;
}

// Ports with these lamp counts, the first one current, an RGB lamp type of IC 5.
LiveSnapshot layout(std::vector<int> counts, int current = 0)
{
    LiveSnapshot s;
    s.portLampCounts = std::move(counts);
    s.currentPort = current;
    s.lampTypeFound = true;
    s.icNum = 5;
    // The gamma table is the identity, entry i holding i, so the gamma test can check every entry
    // against its index.
    for (std::size_t i = 0; i < s.gammaTable.size(); ++i)
        s.gammaTable[i] = static_cast<std::uint16_t>(i);
    return s;
}

int be16(const Bytes& b, std::size_t at)
{
    // Reads a big-endian 16-bit field: bytes 0x05 0x14 give 1300. at() throws on a frame that is
    // too short, so the test fails instead of reading past the end.
    return b.at(at) << 8 | b.at(at + 1);
}

const Bytes kHead = {0xaa, 0xbb, 0x06, 0x05};
const Bytes kTail = {0xaa, 0xbb, 0xcc, 0xdd};

::testing::AssertionResult envelope(const Bytes& f, std::uint8_t command)
{
    // Nine bytes is the smallest possible frame: four head bytes, the command byte and the four
    // tail bytes.
    if (f.size() < 9 || !std::equal(kHead.begin(), kHead.end(), f.begin()) || f[4] != command ||
        !std::equal(kTail.begin(), kTail.end(), f.end() - 4))
        return ::testing::AssertionFailure() << "not a frame of command 0x" << std::hex << int(command);
    return ::testing::AssertionSuccess();
}

// The port's data reassembled from its pixel frames: (port number, bytes).
std::vector<std::pair<int, Bytes>> portsOf(const std::vector<Bytes>& frames)
{
    std::vector<std::pair<int, Bytes>> ports;
    for (const Bytes& f : frames) {
        if (f[4] != OnlineFrames::kPixelData)
            continue;
        // A pixel frame holds the port number at bytes 5-6 and the chunk length at bytes 7-8, and
        // its data starts at byte 9.
        const int port = be16(f, 5);
        const std::size_t length = static_cast<std::size_t>(be16(f, 7));
        // A new entry starts when the port number changes, or when the last entry already holds at
        // least 3072 bytes, which is a full RGB port (1440 + 1440 + 192). A repeated port number
        // after a full port therefore counts as another port.
        if (ports.empty() || ports.back().first != port || ports.back().second.size() >= 3072)
            ports.emplace_back(port, Bytes());
        ports.back().second.insert(ports.back().second.end(), f.begin() + 9,
                                   f.begin() + 9 + static_cast<long>(length));
    }
    return ports;
}

} // namespace

TEST(ChipCode, FollowsTheFamilyTable)
{
    struct Case
    {
        int icNum;
        int code;
    };
    const Case cases[] = {
        {1, 1},
        {2, 1},
        {3, 2},
        {4, 2},
        {5, 3},
        {93, 3},
        {6, 4},
        {10, 4},
        {13, 4},
        {78, 4},
        {80, 4},
        {99, 4},
        {14, 5},
        {16, 5},
        {17, 6},
        {20, 6},
        {83, 6},
        {84, 6},
        {21, 8},
        {24, 8},
        {75, 8},
        {85, 8},
        {86, 8},
        {27, 9},
        {28, 9},
        {29, 10},
        {30, 10},
        {31, 11},
        {32, 11},
        {33, 12},
        {34, 12},
        {35, 13},
        {88, 13},
        {36, 14},
        {37, 15},
        {62, 15},
        {38, 16},
        {41, 16},
        {42, 17},
        {45, 17},
        {46, 18},
        {47, 18},
        {63, 18},
        {94, 18},
        {95, 18},
        {48, 19},
        {49, 19},
        {67, 19},
        {74, 19},
        {76, 19},
        {77, 19},
        {50, 20},
        {51, 20},
        {68, 20},
        {81, 20},
        {87, 20},
        {52, 21},
        {69, 21},
        {82, 21},
        {53, 22},
        {56, 22},
        {65, 22},
        {57, 23},
        {59, 23},
        {70, 23},
        {60, 24},
        {64, 24},
        {61, 25},
        {11, 26},
        {12, 26},
        {25, 27},
        {26, 27},
        {96, 27},
        {98, 27},
        {66, 28},
        {71, 29},
        {90, 29},
        {92, 29},
        {72, 30},
        {73, 31},
        // every other value
        {0, 0},
        {89, 0},
        {97, 0},
        {-1, 0},
        {100, 0},
        {1000, 0},
    };
    // Each listed ic-num must give its code. The last six cases cover values outside the table,
    // which map to 0.
    for (const Case& c : cases)
        EXPECT_EQ(chipCode(c.icNum), c.code) << "ic-num " << c.icNum;
    // No ic-num maps to 7.
    for (int ic = -5; ic < 120; ++ic)
        EXPECT_NE(chipCode(ic), 7) << ic;
}

TEST(OnlineFrames, StartAndProbeCommands)
{
    // The start frame is 500 bytes long. Only the head bytes and the tail are non-zero.
    Bytes start(500, 0);
    const Bytes startHead = {
        0xaa, 0xbb, 0x06, 0x05,       // 0-3 envelope
        0xe5,                         // 4 start command
        0x00, 0x01, 0x00,             // 5-7
        0x01, 0xff, 0x00, 0x00,       // 8-11
        0x00, 0xff, 0xff, 0xff, 0xff, // 12-16
    };
    std::copy(startHead.begin(), startHead.end(), start.begin()); // 17-495 zero
    std::copy(kTail.begin(), kTail.end(), start.begin() + 496);   // 496-499
    const auto builtStart = OnlineFrames::startCommand();
    EXPECT_EQ(Bytes(builtStart.begin(), builtStart.end()), start);

    // The probe is 77 bytes long: the envelope, command 0xd1, four 0xff bytes, zeros, and the tail
    // at 73-76.
    Bytes probe(77, 0);
    const Bytes probeHead = {0xaa, 0xbb, 0x06, 0x05, 0xd1, 0xff, 0xff, 0xff, 0xff}; // 0-4, 5-8
    std::copy(probeHead.begin(), probeHead.end(), probe.begin());                   // 9-72 zero
    std::copy(kTail.begin(), kTail.end(), probe.begin() + 73);                      // 73-76
    const auto builtProbe = OnlineFrames::probe();
    EXPECT_EQ(Bytes(builtProbe.begin(), builtProbe.end()), probe);
}

TEST(OnlineFrames, PortTableEntries)
{
    struct Case
    {
        const char* name;
        bool found;
        bool white;
        std::int8_t sup1;
        Bytes entryTail; // bytes 2-12 of the first entry
    };
    const Case cases[] = {
        // length 3072, sup1 3 as is, sup2..4, chip 3 (ic 5), 8, 0, RGB 0x01, 't'
        {"RGB, positive sup1", true, false, 3, {0x0c, 0x00, 0x03, 0xfe, 0x10, 0x7f, 3, 8, 0, 0x01, 0x74}},
        // length 4080, sup1 -3 as 0x83, white sets bit 7 of byte 11
        {"RGBW, negative sup1", true, true, -3, {0x0f, 0xf0, 0x83, 0xfe, 0x10, 0x7f, 3, 8, 0, 0x81, 0x74}},
        // no lamp type of the combo's name: full entries, RGB, no adjustment, chip 0
        {"no lamp type", false, true, -3, {0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 8, 0, 0x01, 0x74}},
    };
    for (const Case& c : cases) {
        // 101 ports with no lamps are one more than a table frame holds, so the table splits into
        // 100 entries and 1 entry.
        LiveSnapshot s = layout(std::vector<int>(101, 0));
        s.lampTypeFound = c.found;
        s.useWhite = c.white;
        // sup2 is -2 and appears as 0xfe, its two's complement. A negative sup1 is written
        // differently: -3 becomes 0x80 | 3 = 0x83, as the second case expects.
        s.sup = {c.sup1, -2, 16, 127};
        const std::vector<Bytes> frames = passFrames(s, 0, false);
        // 101 ports: two table frames of 100 and 1 entries.
        ASSERT_GE(frames.size(), 3u) << c.name;
        // frames[0] is the start command, so the table frames come second and third.
        const Bytes& first = frames[1];
        const Bytes& second = frames[2];
        EXPECT_TRUE(envelope(first, 0xa1)) << c.name;
        EXPECT_EQ(first.size(), 1311u) << c.name;  // 7 + 13 x 100 + 4
        EXPECT_EQ(be16(first, 5), 1300) << c.name; // body length 13 x n
        EXPECT_TRUE(envelope(second, 0xa1)) << c.name;
        EXPECT_EQ(second.size(), 24u) << c.name; // 7 + 13 + 4
        EXPECT_EQ(be16(second, 5), 13) << c.name;
        EXPECT_EQ(be16(second, 7), 100) << c.name; // port numbers go on: the 101st port is 100
        // An entry starts at byte 7 with its two-byte port number, so bytes 9-19 are entry bytes
        // 2-12. The length field is 3072 (0x0c00) for RGB and 4080 (0x0ff0) for RGBW.
        EXPECT_EQ(Bytes(first.begin() + 9, first.begin() + 20), c.entryTail) << c.name;
        // Entry i is 13 bytes long and starts at 7 + 13i with port number i.
        for (int port = 0; port < 100; ++port)
            EXPECT_EQ(be16(first, 7 + 13 * static_cast<std::size_t>(port)), port) << c.name;
    }
}

TEST(OnlineFrames, CurrentPortLitInChunks)
{
    struct Case
    {
        const char* name;
        bool white;
        std::vector<int> lengths; // chunk lengths of the current port
    };
    const Case cases[] = {
        {"RGB", false, {1440, 1440, 192}},
        {"RGBW", true, {1440, 1440, 1200}},
    };
    for (const Case& c : cases) {
        // Port 0 (current) has 5 lamps and port 1 has 7.
        LiveSnapshot s = layout({5, 7});
        s.useWhite = c.white;
        s.testColor = 1; // green
        // One extra dot with the test colour on lights the lamp just past the placed ones.
        const std::vector<Bytes> frames = passFrames(s, 1, true);
        // start, table, 3 chunks per port, gamma
        ASSERT_EQ(frames.size(), 1u + 1u + 6u + 1u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            const Bytes& f = frames[2 + i];
            EXPECT_TRUE(envelope(f, 0xb2)) << c.name;
            EXPECT_EQ(be16(f, 5), 0) << c.name;            // port number
            EXPECT_EQ(be16(f, 7), c.lengths[i]) << c.name; // chunk length
            EXPECT_EQ(f.size(), 9u + static_cast<std::size_t>(c.lengths[i]) + 4u) << c.name;
        }
        const std::size_t ch = c.white ? 4 : 3;
        // An RGB port carries 1024 lamps x 3 = 3072 bytes and an RGBW port 1020 x 4 = 4080. The
        // chunks 1440 + 1440 + 1200 add up to the RGBW total.
        Bytes expected(c.white ? 4080 : 3072, 0);
        for (std::size_t dot = 0; dot < 5; ++dot)
            expected[dot * ch] = 0xff; // placed lamps red, W 0
        // Dot 5 is the first lamp past the five placed ones. Its green byte is at offset 5 * ch +
        // 1.
        expected[5 * ch + 1] = 0xff;   // the next lamp in the test colour
        const auto ports = portsOf(frames);
        ASSERT_EQ(ports.size(), 2u) << c.name;
        EXPECT_EQ(ports[0].second, expected) << c.name;
        EXPECT_EQ(ports[1].first, 1) << c.name;
        // Port 1 has 7 placed lamps, yet all its bytes are zero, because only the current port is
        // lit.
        EXPECT_EQ(ports[1].second, Bytes(expected.size(), 0)) << c.name; // other ports dark
    }
}

TEST(OnlineFrames, WhatTheCurrentPortShows)
{
    struct Case
    {
        const char* name;
        int lamps;
        bool white, flash, onlySelected, testColour;
        int extraDots;
        std::vector<int> selected;
        std::vector<std::pair<int, std::uint8_t>> litDots; // dot and its R|G|B mask (4 R, 2 G, 1 B)
        int litCount;                                      // dots with any colour
    };
    // The cases, traced with test colour 0 (red, mask 4): three lamps with flash on show lamps 0-2
    // red and leave dot 3 dark, so the two extras are dropped. With only-selected on, dots 1 and 4
    // turn white, and 2000 lies past the port. While drawing, the selection is ignored: both lamps
    // and the extra dot 2 are red. Large ports are cut to 1024 or 1020 lamps. For 1022 lamps with
    // 5 extras, only dots 1022 and 1023 fit.
    const Case cases[] = {
        {"flash current dot: no extra", 3, false, true, false, true, 2, {}, {{2, 4}, {3, 0}}, 3},
        {"only selected: white at selected dots",
         6,
         false,
         false,
         true,
         false,
         0,
         {1, 4, 2000},
         {{0, 0}, {1, 7}, {4, 7}},
         2},
        {"only selected ignored while drawing", 2, false, false, true, true, 1, {0}, {{0, 4}, {1, 4}}, 3},
        {"RGB port of 1100 lamps: first 1024", 1100, false, false, false, true, 3, {}, {{1023, 4}}, 1024},
        {"RGBW port of 1100 lamps: first 1020", 1100, true, false, false, true, 3, {}, {{1019, 4}}, 1020},
        {"extra dots stop at the port's end", 1022, false, false, false, true, 5, {}, {{1023, 4}}, 1024},
    };
    for (const Case& c : cases) {
        LiveSnapshot s = layout({c.lamps});
        s.useWhite = c.white;
        s.flashCurrentDot = c.flash;
        s.showOnlySelected = c.onlySelected;
        s.selectedDots = c.selected;
        s.testColor = 0;
        const auto ports = portsOf(passFrames(s, c.extraDots, c.testColour));
        ASSERT_EQ(ports.size(), 1u) << c.name;
        const Bytes& data = ports[0].second;
        const std::size_t ch = c.white ? 4 : 3;
        ASSERT_EQ(data.size(), c.white ? 4080u : 3072u) << c.name;
        int lit = 0;
        for (std::size_t dot = 0; dot < data.size() / ch; ++dot) {
            // A dot counts as lit when any of R, G or B is non-zero. W must be zero in every case.
            lit += data[dot * ch] || data[dot * ch + 1] || data[dot * ch + 2];
            if (c.white) {
                EXPECT_EQ(data[dot * ch + 3], 0) << c.name << " W of dot " << dot;
            }
        }
        EXPECT_EQ(lit, c.litCount) << c.name;
        for (const auto& [dot, mask] : c.litDots) {
            const std::size_t at = static_cast<std::size_t>(dot) * ch;
            EXPECT_EQ(data[at], (mask & 4) ? 0xff : 0) << c.name << " dot " << dot;
            EXPECT_EQ(data[at + 1], (mask & 2) ? 0xff : 0) << c.name << " dot " << dot;
            EXPECT_EQ(data[at + 2], (mask & 1) ? 0xff : 0) << c.name << " dot " << dot;
        }
    }
}

TEST(OnlineFrames, OneControlModeSendsTheControlOfTheCurrentPort)
{
    // Sixteen ports of one lamp each, eight per control, current port 10. Port 10 lies in the
    // control of global ports 8-15.
    LiveSnapshot s = layout(std::vector<int>(16, 1), 10);
    s.portsPerControl = 8;
    s.sendOneControlData = true;
    const std::vector<Bytes> frames = passFrames(s, 0, false);
    // Start, one table, 8 ports x 3 chunks, and gamma make 27 frames.
    ASSERT_EQ(frames.size(), 1u + 1u + 24u + 1u);
    const Bytes& table = frames[1];
    // The table lists only this control's 8 ports, 8 x 13 = 104 body bytes, numbered from 0.
    EXPECT_EQ(be16(table, 5), 13 * 8); // ports 0-7
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(be16(table, 7 + 13 * static_cast<std::size_t>(i)), i);
    const auto ports = portsOf(frames);
    ASSERT_EQ(ports.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ports[static_cast<std::size_t>(i)].first, i); // global ports 8-15 numbered 0-7
        const bool current = i == 2;                            // global port 10
        // Port index 2 is global port 10, the only one whose first lamp is red.
        EXPECT_EQ(ports[static_cast<std::size_t>(i)].second[0], current ? 0xff : 0) << i;
    }
}

TEST(OnlineFrames, GammaFrameCountsTheFramesBeforeIt)
{
    LiveSnapshot s = layout(std::vector<int>(12, 4), 3);
    const std::vector<Bytes> frames = passFrames(s, 0, false);
    // 12 ports x 3 chunks, plus start, table and gamma, make 39 frames.
    ASSERT_EQ(frames.size(), 39u);
    const Bytes& gamma = frames.back();
    EXPECT_TRUE(envelope(gamma, 0xc3));
    // 523 bytes is 5 bytes of head and command, 256 two-byte entries (512), a two-byte count at
    // 517-518 and the 4-byte tail.
    ASSERT_EQ(gamma.size(), 523u);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(be16(gamma, 5 + 2 * i), static_cast<int>(i)) << "entry " << i; // identity table
    EXPECT_EQ(be16(gamma, 517), 38); // start 1 + table 1 + 12 ports x 3 chunks

    // 150 ports: two table frames, 450 chunks.
    const std::vector<Bytes> many = passFrames(layout(std::vector<int>(150, 0)), 0, false);
    // With 150 ports the table takes two frames (100 + 50 entries), so the count is 1 + 2 + 450 =
    // 453.
    EXPECT_EQ(be16(many.back(), 517), 1 + 2 + 450);
}

TEST(OnlineFrames, NothingToSendStopsThePass)
{
    struct Case
    {
        const char* name;
        std::vector<int> counts;
        int current;
        bool oneControl;
    };
    const Case cases[] = {
        {"no ports", {}, 0, false},
        {"negative current port", {1, 2}, -1, false},
        {"current port past the last", {1, 2}, 2, false},
        {"negative current port, one control", {1, 2}, -1, true},
    };
    for (const Case& c : cases) {
        LiveSnapshot s = layout(c.counts, c.current);
        s.sendOneControlData = c.oneControl;
        // An empty layout or a current port outside 0..size-1 gives nothing to send, in
        // one-control mode too. The pass then emits no frame at all, not even the start command.
        EXPECT_FALSE(OnlineFrames::passWillSend(s)) << c.name;
        EXPECT_TRUE(passFrames(s, 1, true).empty()) << c.name;
    }
}

TEST(BoxFrames, BitmapFrames)
{
    struct Case
    {
        const char* name;
        int lamps, extraDots, testColor;
        std::size_t length;
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes; // offset, value
    };
    const Case cases[] = {
        {"0 lamps, one white extra",
         0,
         1,
         3,
         400,
         {{10, 0x01},
          {11, 0x80}, // bitmap area 384
          {12, 0x07},
          {13, 0x00}, // dot 0: red, green, blue bits
          {396, 0x01},
          {397, 0x8a}, // T - 6 = 394
          {398, 0xcc},
          {399, 0xdd}}},
        {"8 lamps", 8, 0, 0, 400, {{12, 0x49}, {13, 0x92}, {14, 0x24}, {15, 0x00}}},
        {"2 lamps, green extra", 2, 1, 1, 400, {{12, 0x89}, {13, 0x00}}}, // red bits 0, 3; green bit 7
        {"2 lamps, blue extra", 2, 1, 2, 400, {{12, 0x09}, {13, 0x01}}},  // blue bit 8
        {"1100 lamps",
         1100,
         0,
         0,
         429,
         {{10, 0x01}, {11, 0x9d}, {425, 0x01}, {426, 0xa7}, {427, 0xcc}, {428, 0xdd}}},
    };
    for (const Case& c : cases) {
        BoxFrames::Frame f;
        // Called with chip code 3 and port 0x0102. The return value is the frame length.
        const std::size_t n = BoxFrames::bitmapFrame(3, 0x0102, c.lamps, c.extraDots, c.testColor, f);
        ASSERT_EQ(n, c.length) << c.name;
        // header: "gico", 0xaa, 0x03, chip code, 0x01, port number
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 10),
                  (Bytes{0x67, 0x69, 0x63, 0x6f, 0xaa, 0x03, 3, 0x01, 0x01, 0x02}))
            << c.name;
        // Dot d uses bits 3d (red), 3d+1 (green) and 3d+2 (blue), counted from bit 0 of byte 12
        // up. Eight red lamps set bits 0, 3, …, 21, which gives 0x49 0x92 0x24. The bitmap area is
        // never less than 384 bytes, so the frame is never shorter than 400. 1100 lamps need 3300
        // bits, or 413 bytes (0x019d), so the frame is 12 + 413 + 4 = 429 bytes. The field before
        // the 0xcc 0xdd tail holds the length minus 6 (423 = 0x01a7).
        for (const auto& [offset, value] : c.bytes)
            EXPECT_EQ(f[offset], value) << c.name << " offset " << offset;
    }
}

TEST(BoxFrames, LargestFrameFitsTheSender)
{
    BoxFrames::Frame f;
    // 5178 lamps x 3 bits = 15534 bits, which rounds up to 1942 bytes, so the frame is 12 + 1942 +
    // 4 = 1958 bytes. This is the largest frame.
    EXPECT_EQ(BoxFrames::bitmapFrame(3, 0, 5178, 0, 0, f), 1958u);   // B = 1942
    // 5000 lamps plus 400 extras would pass 5178 dots, so the dots past that are dropped and the
    // length stays at 1958.
    EXPECT_EQ(BoxFrames::bitmapFrame(3, 0, 5000, 400, 3, f), 1958u); // dots past 5178 left out
    // Dots 5176 and 5177 use bits 15528-15533, which are bits 0-5 of the last bitmap byte, hence
    // 0x3f.
    EXPECT_EQ(f[12 + 1941], 0x3f); // the last byte: all bits of white dots 5176 and 5177
    EXPECT_EQ(BoxFrames::bitmapFrame(3, 0, 9000, 0, 0, f), 1958u);
}

TEST(BoxFrames, PortNumberingAndChipCode)
{
    // Twelve ports per control put global port 13 at index 1 of the second control.
    LiveSnapshot s = layout(std::vector<int>(24, 2), 13);
    s.portsPerControl = 12;
    s.icNum = 20; // chip code 6
    BoxFrames::Frame f;
    ASSERT_EQ(BoxFrames::currentPortFrame(s, 0, f), 400u);
    EXPECT_EQ(f[6], 6);
    EXPECT_EQ(f[8] << 8 | f[9], 1); // port 13 is port 1 of its control
    // Two red lamps set bits 0 and 3, which gives 0x09.
    EXPECT_EQ(f[12], 0x09);

    // The blanking frame names the port by its global index (the box reads it so), no bit set.
    ASSERT_EQ(BoxFrames::blankPortFrame(s, 13, f), 400u);
    EXPECT_EQ(f[8] << 8 | f[9], 13);
    EXPECT_EQ(f[10] << 8 | f[11], 384);
    EXPECT_EQ(f[12], 0x00);

    s.lampTypeFound = false; // the combo names no lamp type
    ASSERT_EQ(BoxFrames::currentPortFrame(s, 0, f), 400u);
    // Without a lamp type the box frame's chip byte is 3. The online port table writes 0 in that
    // case.
    EXPECT_EQ(f[6], 3);

    s.currentPort = 24;
    // Port 24 is past the last of the 24 ports, so no frame is built and the length is 0. The
    // blanking calls with -1 and 24 show the same.
    EXPECT_EQ(BoxFrames::currentPortFrame(s, 0, f), 0u);
    EXPECT_EQ(BoxFrames::blankPortFrame(s, -1, f), 0u);
    EXPECT_EQ(BoxFrames::blankPortFrame(s, 24, f), 0u);
}

TEST(LiveTick, NextLampFlashesAndColourCycles)
{
    // 10 frames per second, manual drawing, no preview lamps.
    int tick = 0;
    int colour = 0;
    int phase = 0;
    const int flashTicks = LiveTick::flashTicksFor(10);
    // At 10 frames per second a phase lasts 5 ticks of 100 ms.
    EXPECT_EQ(flashTicks, 5);
    EXPECT_EQ(LiveTick::intervalFor(10), 100);
    std::string seen; // per tick: '.' dark, else the colour the task would show
    for (int i = 0; i < 50; ++i) {
        const LiveTick::Arguments a = LiveTick::arguments(tick, flashTicks, LiveTick::kManualDrawing, 0);
        EXPECT_TRUE(a.testColour);
        // A dark tick gives no extra dots. Otherwise the character is "RGBW" indexed by the
        // current colour.
        seen += a.extraDots == 0 ? '.' : "RGBW"[colour];
        LiveTick::advance(tick, flashTicks, colour, phase);
    }
    // Five dark ticks are followed by five lit ones, and the colour moves on after each lit phase.
    // After W it wraps back to R.
    EXPECT_EQ(seen, ".....RRRRR.....GGGGG.....BBBBB.....WWWWW.....RRRRR");

    // Frame rate 1: one tick per phase, a new colour every two seconds.
    EXPECT_EQ(LiveTick::intervalFor(1), 1000);
    EXPECT_EQ(LiveTick::flashTicksFor(1), 1);
    // At 6 frames per second the phase length comes to 498 ms, not exactly half a second.
    EXPECT_EQ(LiveTick::intervalFor(6) * LiveTick::flashTicksFor(6), 498);
    tick = colour = phase = 0;
    seen.clear();
    for (int i = 0; i < 8; ++i) {
        seen +=
            LiveTick::arguments(tick, 1, LiveTick::kManualDrawing, 0).extraDots == 0 ? '.' : "RGBW"[colour];
        LiveTick::advance(tick, 1, colour, phase);
    }
    EXPECT_EQ(seen, ".R.G.B.W");
}

TEST(LiveTick, ArgumentsAndWrap)
{
    // In manual drawing, a lit tick passes the preview count through as the extra dots.
    EXPECT_EQ(LiveTick::arguments(5, 5, LiveTick::kManualDrawing, 4).extraDots,
              4); // the straight-run preview
    // The other modes give neither extra dots nor the test colour, whatever the tick.
    for (int mode : {0, 2, 3}) {
        const LiveTick::Arguments a = LiveTick::arguments(5, 5, mode, 4);
        EXPECT_EQ(a.extraDots, 0) << mode;
        EXPECT_FALSE(a.testColour) << mode;
    }
    int tick = 65534;
    int colour = 0;
    int phase = (65534 / 10) % 2;
    // The tick wraps from 65534 straight to 0 and then counts on from there.
    LiveTick::advance(tick, 5, colour, phase);
    EXPECT_EQ(tick, 0);
    LiveTick::advance(tick, 5, colour, phase);
    EXPECT_EQ(tick, 1);
}

// The send tasks through the raw sender: what reaches the adapter.
class LiveSenderTest : public ::testing::Test
{
protected:
    // The fake backend lists one device, eth0, and records everything sent in wire.
    LiveSenderTest() : pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{device("eth0", "")}))
    {
    }
    void SetUp() override
    {
        // listDevices returns the device count, and open returns 1 on success.
        ASSERT_EQ(pcap.listDevices(), 1);
        ASSERT_EQ(pcap.open(QStringLiteral("eth0")), 1);
    }
    // The payloads put on the wire, without the 42-byte wrapper.
    std::vector<Bytes> payloads() const
    {
        std::vector<Bytes> out;
        for (const Bytes& f : wire.sent)
            out.emplace_back(f.begin() + 42, f.end());
        return out;
    }

    FakeWire wire;
    CWinPcap pcap;
    CAdapterInfo adapterInfo;
};

TEST_F(LiveSenderTest, FailedSendsStillCountInTheGammaFrame)
{
    int sends = 0;
    // The odd-numbered sends fail and the even-numbered ones succeed.
    wire.onSend = [&] { wire.sendSucceeds = ++sends % 2 == 0; }; // every other send fails
    // Two ports of one lamp each give 1 + 1 + 6 + 1 = 9 frames. The return value counts every
    // frame tried.
    EXPECT_EQ(LiveSender::sendFrameOnline(pcap, layout({1, 1}), 0, false), 9);
    ASSERT_EQ(wire.sent.size(), 9u);
    // The gamma frame's count is 8, all the frames before it, including the four whose send
    // failed.
    EXPECT_EQ(be16(payloads().back(), 517), 8);
}

TEST_F(LiveSenderTest, BoxAndBlankingFrames)
{
    LiveSnapshot s = layout({3});
    s.deviceIndex = 0;
    ASSERT_TRUE(LiveSender::sendFrameBox(pcap, adapterInfo, s, 0));
    ASSERT_EQ(wire.sent.size(), 1u);
    // Three red dots set bits 0, 3 and 6, which gives 0x49.
    EXPECT_EQ(payloads()[0][12], 0x49); // three red dots
    EXPECT_TRUE(LiveSender::sendBlankPort(pcap, s, 0));
    EXPECT_EQ(payloads()[1][12], 0x00);
    // The layout has only port 0, so blanking port 1 fails and the wire still holds two frames.
    EXPECT_FALSE(LiveSender::sendBlankPort(pcap, s, 1)); // no such port: nothing sent
    EXPECT_EQ(wire.sent.size(), 2u);
}

TEST_F(LiveSenderTest, ProbeFindsAReply)
{
    SimulatedClock clock;
    // The simulated clock replaces the real one, so the 200 ms timeout passes without real
    // waiting. It is removed at the end.
    Clock::install(&clock);
    wire.clock = &clock;
    Bytes reply(80, 0);
    const Bytes head = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    std::copy(head.begin(), head.end(), reply.begin());
    // One queued packet, whose head ends in 0xe2, serves as the device's reply to the first probe.
    wire.reads.push_back({FrameCaptureHandle::ReadResult::Packet, reply, 80, 150});
    EXPECT_TRUE(LiveSender::probeDevice(pcap));
    ASSERT_EQ(wire.sent.size(), 1u);
    const auto probe = OnlineFrames::probe();
    EXPECT_EQ(payloads()[0], Bytes(probe.begin(), probe.end()));
    // Nothing answers: the check gives up after 200 ms.
    const Clock::SteadyTime start = clock.steadyNow();
    // No read is queued for the second probe, so it waits the full 200 ms of simulated time. It
    // still sends its probe first.
    EXPECT_FALSE(LiveSender::probeDevice(pcap));
    EXPECT_EQ(clock.steadyNow() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(wire.sent.size(), 2u);
    Clock::install(nullptr);
}
