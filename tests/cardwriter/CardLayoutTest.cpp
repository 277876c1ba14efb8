/*
 * Checks CardLayout's byte encoders against hand-written golden bytes: the 32-byte task entry, the
 * eight-byte program name field, the 4096-byte header block with its entry table, and the BCD
 * helper. Each test builds its input in code, encodes it and compares with sameBytes, which names
 * the first differing offset, so a failure points at one field.
 */
#include "CardLayout.h"
#include "GoldenBytes.h"

#include <gtest/gtest.h>

namespace {

// All timestamps share one fixed year. The entry's golden bytes hold only month, day and time
// fields.
QDateTime at(int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// Each field takes a distinct value, so a misplaced field shows as a difference at its offset.
// 20017 * 512 = 10248704 = 0x009C6200, and 0x00012345 puts a nonzero value in three of the four
// length bytes.
CardTaskEntry sampleEntry()
{
    CardTaskEntry e;
    e.number = 3;
    e.chipIndex = 2;
    e.holiday = true;
    e.fade = true;
    e.weekday = 5;
    e.start = at(3, 9, 7, 5, 59);
    e.end = at(12, 31, 23, 59, 58);
    e.startAddress = 20017u * 512u;
    e.hasData = true;
    e.length = 0x00012345;
    e.name = QStringLiteral("abc");
    return e;
}

} // namespace

TEST(CardLayout, TaskEntryFieldByField)
{
    // The flags byte 0x14 is bit 2 (0x04) for holiday plus bit 4 (0x10) for fade. Times are BCD,
    // so 59 seconds is 0x59.
    const QByteArray expected = bytes({
        0x03,                                        // 0: entry number
        0x02,                                        // 1: DMX decoder chip index
        0x14,                                        // 2: flags, bit 2 holiday, bit 4 enhanced fade
        0x03, 0x09,                                  // 3-4: start month, day (BCD)
        0x05,                                        // 5: weekday (Friday)
        0x07, 0x05, 0x59,                            // 6-8: start hour, minute, second (BCD)
        0x12, 0x31, 0x23, 0x59, 0x58,                // 9-13: end month, day, hour, minute, second
        0x00, 0x9C, 0x62, 0x00,                      // 14-17: data address 20017 * 512, big-endian
        0x00, 0x01, 0x23, 0x45,                      // 18-21: data length
        'a',  'b',  'c',  ' ',  ' ',  ' ', ' ', ' ', // 22-29: name padded with spaces
        0xFF, 0xFF,                                  // 30-31
    });
    EXPECT_TRUE(sameBytes(CardLayout::encodeTaskEntry(sampleEntry()), expected));
}

TEST(CardLayout, EntryWithoutProgramDataKeepsLengthAndNameUnset)
{
    CardTaskEntry e = sampleEntry();
    e.hasData = false;
    const QByteArray block = CardLayout::encodeTaskEntry(e);
    EXPECT_TRUE(sameBytes(block.mid(14, 4), bytes({0x00, 0x9C, 0x62, 0x00}))); // address still set
    // With hasData false, the last 14 bytes (the length field, the name and the two trailing
    // bytes) stay 0xFF, while the address is still written.
    EXPECT_TRUE(sameBytes(block.mid(18, 14), QByteArray(14, '\xFF')));
}

TEST(CardLayout, ProgramNameField)
{
    const struct
    {
        const char16_t* name;
        QByteArray field;
    } cases[] = {
        {u"abcdefghij", "abcdefgh"}, // longer than 8: first 8 kept
        {u"abc", "abc     "},        // short: spaces follow
        {u"", "        "},
        {u"\u8282\u76EE1", "??1     "}, // characters outside ASCII never take more than one byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardLayout::encodeProgramName(QString::fromUtf16(c.name)), c.field) << c.field.constData();
}

TEST(CardLayout, EmptyHeader)
{
    // Only the marker and bytes 15 to 25 are overwritten, so with no entries every byte from 26 to
    // 4095 must stay 0xFF.
    QByteArray expected(4096, '\xFF');
    expected.replace(0, 15, "VORTAN LED SYST"); // 0-14: marker without its 16th byte
    expected.replace(15, 11,
                     bytes({
                         0xFF,                   // 15: no mains synchronisation
                         0x00, 0x01,             // 16-17: first address 1 * 3 - 2
                         0x00, 0x03,             // 18-19: step 3
                         0x00, 0x00,             // 20-21: N = 0
                         0x00, 0x00, 0x00, 0x1A, // 22-25: N * 32 + 26
                     }));
    EXPECT_TRUE(sameBytes(CardLayout::encodeHeader(CardHeaderValues(), {}), expected));
}

TEST(CardLayout, HeaderWithEntriesAndStartChannel)
{
    CardHeaderValues values;
    values.startChannel = 0x1234; // only the low byte is kept
    CardTaskEntry first = sampleEntry();
    CardTaskEntry second = sampleEntry();
    second.number = 4;
    // Two entries make N = 2 and the size field 2 * 32 + 26 = 90 = 0x5A. The entries sit at
    // offsets 26 and 58, and 0xFF fills from 90 to 4096.
    const QByteArray block = CardLayout::encodeHeader(values, {first, second});
    EXPECT_EQ(uchar(block[15]), 0x34);
    EXPECT_TRUE(sameBytes(block.mid(20, 6), bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x5A}))); // N = 2, 90
    EXPECT_TRUE(sameBytes(block.mid(26, 32), CardLayout::encodeTaskEntry(first)));
    EXPECT_TRUE(sameBytes(block.mid(58, 32), CardLayout::encodeTaskEntry(second)));
    EXPECT_TRUE(sameBytes(block.mid(90), QByteArray(4096 - 90, '\xFF')));
}

TEST(CardLayout, DmxValuesInHeader)
{
    const struct
    {
        int first;
        int step;
        QByteArray bytes16to19;
    } cases[] = {
        {1, 3, bytes({0x00, 0x01, 0x00, 0x03})},
        {2, 3, bytes({0x00, 0x04, 0x00, 0x03})},
        {86, 3, bytes({0x01, 0x00, 0x00, 0x03})},
        {65535, 3, bytes({0xFF, 0xFB, 0x00, 0x03})}, // low 16 bits of 196603
        {1, 70000, bytes({0x00, 0x01, 0x11, 0x70})}, // low 16 bits of the step
    };
    // The header stores first * 3 - 2 and the step, each cut to its low 16 bits. First 86 gives
    // 256 = 0x0100; first 65535 gives 196603 = 0x2FFFB, kept as 0xFFFB; step 70000 = 0x11170 is
    // kept as 0x1170.
    for (const auto& c : cases) {
        CardHeaderValues values;
        values.dmxFirstAddress = c.first;
        values.dmxStep = c.step;
        EXPECT_TRUE(sameBytes(CardLayout::encodeHeader(values, {}).mid(16, 4), c.bytes16to19))
            << c.first << " " << c.step;
    }
}

TEST(CardLayout, Bcd)
{
    // BCD puts each decimal digit in its own nibble, so 10 becomes 0x10, not 0x0A.
    EXPECT_EQ(CardLayout::toBcd(0), 0x00);
    EXPECT_EQ(CardLayout::toBcd(9), 0x09);
    EXPECT_EQ(CardLayout::toBcd(10), 0x10);
    EXPECT_EQ(CardLayout::toBcd(59), 0x59);
}
