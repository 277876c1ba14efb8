/*
 * Pins the archive format shared by ArchiveWriter and ArchiveReader to exact bytes and reads each
 * value back. It covers little-endian numbers without padding, UTF-16 strings behind a tag and
 * marker whose length form widens at 255 and 65534 units, 8-bit GBK strings, and counts that
 * escape from 16 to 32 bits. The reader tests feed short or malformed input and expect
 * ArchiveError of the named kind, refuse counts that outrun the bytes left, and check that a
 * failed read leaves the position unchanged. The writer tests take the bytes midway and hand them
 * to a sink in pieces.
 */
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "GoldenBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// Worked bytes: -2 as a 16-bit two's complement is FFFE, stored FE FF; float 1.0 is 3F800000 and
// double -2.0 is C000000000000000, each stored low byte first.
TEST(ArchiveWriter, NumbersAreLittleEndianWithoutPadding)
{
    ArchiveWriter w;
    w.writeUInt8(0x12);
    w.writeInt16(-2);
    w.writeUInt32(0x11223344);
    w.writeInt32(-1);
    w.writeUInt64(0x0102030405060708ull);
    w.writeFloat(1.0f);
    w.writeDouble(-2.0);
    EXPECT_TRUE(sameBytes(w.data(),
                          bytes({0x12,                                               // BYTE
                                 0xFE, 0xFF,                                         // WORD -2
                                 0x44, 0x33, 0x22, 0x11,                             // DWORD
                                 0xFF, 0xFF, 0xFF, 0xFF,                             // int -1
                                 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,     // 64-bit
                                 0x00, 0x00, 0x80, 0x3F,                             // float 1.0
                                 0,    0,    0,    0,    0,    0,    0x00, 0xC0}))); // double -2.0

    ArchiveReader r(w.data());
    EXPECT_EQ(r.readUInt8(), 0x12);
    EXPECT_EQ(r.readInt16(), -2);
    EXPECT_EQ(r.readUInt32(), 0x11223344u);
    EXPECT_EQ(r.readInt32(), -1);
    EXPECT_EQ(r.readUInt64(), 0x0102030405060708ull);
    EXPECT_EQ(r.readFloat(), 1.0f);
    EXPECT_EQ(r.readDouble(), -2.0);
    // 31 bytes in all; ending exactly at the end shows that neither side pads between values.
    EXPECT_TRUE(r.atEnd());
}

// The UTF-16 string form: tag FF, marker FE FF, then the length form, then the text.
struct StringCase
{
    // length counts UTF-16 code units of 'a'; prefix holds every byte expected before the text.
    int length;
    std::vector<int> prefix;
};

class ArchiveUtf16String : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(ArchiveUtf16String, LengthFormsMatchTheTable)
{
    const StringCase& c = GetParam();
    const QString text(c.length, QChar('a'));

    ArchiveWriter w;
    w.writeString(text);

    QByteArray expected;
    for (int b : c.prefix)
        expected.append(static_cast<char>(b));
    for (int i = 0; i < c.length; ++i)
        expected.append("a\0", 2); // UTF-16LE 'a'
    EXPECT_TRUE(sameBytes(w.data(), expected));

    ArchiveReader r(w.data());
    EXPECT_EQ(r.readString(), text);
    EXPECT_TRUE(r.atEnd());
}

// One byte holds lengths up to 254; FF escapes to a 16-bit word, which holds up to 65533; FF FFFF
// escapes to a dword. Example: 300 is 012C, stored FF 2C 01.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchiveUtf16String,
    ::testing::Values(
        // tag, marker,     length form
        StringCase{0, {0xFF, 0xFE, 0xFF, 0x00}},                                         // empty
        StringCase{1, {0xFF, 0xFE, 0xFF, 0x01}},                                         // one byte
        StringCase{254, {0xFF, 0xFE, 0xFF, 0xFE}},                                       // last one-byte
        StringCase{255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},                           // FF + word
        StringCase{300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},                           // FF + word 300
        StringCase{65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},                         // last word form
        StringCase{65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}}, // FF FFFF + dword
        StringCase{65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}));

TEST(ArchiveString, NonAsciiUtf16)
{
    ArchiveWriter w;
    w.writeString(QStringLiteral("节目"));
    // tag, marker, length 2, 节 U+8282, 目 U+76EE
    EXPECT_TRUE(sameBytes(w.data(), bytes({0xFF, 0xFE, 0xFF, 0x02, 0x82, 0x82, 0xEE, 0x76})));
}

TEST(ArchiveString, EightBitFormIsGbk)
{
    // Length 4 (bytes), then 中文 in GBK; no tag or marker in front.
    const QByteArray stored = bytes({0x04, 0xD6, 0xD0, 0xCE, 0xC4});
    // The first byte is not FF, so readString takes the 8-bit form, whose length counts GBK bytes,
    // two per character here.
    ArchiveReader r(stored);
    EXPECT_EQ(r.readString(), QStringLiteral("中文"));
    EXPECT_TRUE(r.atEnd());

    ArchiveWriter w;
    w.writeCodePageString(QStringLiteral("中文"));
    EXPECT_TRUE(sameBytes(w.data(), stored));

    // The longer 8-bit length form: FF, word 300, 300 bytes.
    QByteArray longForm = bytes({0xFF, 0x2C, 0x01});
    longForm.append(QByteArray(300, 'x'));
    // FF followed by 2C rather than the FE FF marker: the 8-bit long form, length 300.
    ArchiveReader rl(longForm);
    EXPECT_EQ(rl.readString(), QString(300, QChar('x')));
}

TEST(ArchiveCount, SixteenBitsWithEscapeToThirtyTwo)
{
    struct
    {
        std::uint32_t count;
        QByteArray expected;
    } cases[] = {
        {0, bytes({0x00, 0x00})},
        {0xFFFE, bytes({0xFE, 0xFF})},                         // last 16-bit count
        {0xFFFF, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})}, // escape, then DWORD
        {0x10000, bytes({0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        ArchiveWriter w;
        // 0xFFFF is itself the escape, so that count is written as FF FF and then the dword
        // FFFF0000, low byte first; 0x10000 needs the dword too.
        w.writeCount(c.count);
        EXPECT_TRUE(sameBytes(w.data(), c.expected)) << "count " << c.count;

        QByteArray withRoom = w.data();
        ArchiveReader r(withRoom);
        // The element size given is 0, so the bytes left cannot refuse these counts, as the
        // 0x10000 case with nothing after it shows.
        EXPECT_EQ(r.readCount(0), c.count);
    }
}

TEST(ArchiveReader, ShortOrBadInputRaisesTheArchiveError)
{
    // In "length far past the end" the bytes are FF FE FF, then the FF and FFFF escapes, then the
    // dword FFFFFFF0 with two bytes left. "64-bit length escape" is FF, FFFF and FFFFFFFF in the
    // 8-bit form, a width the reader refuses.
    struct
    {
        const char* name;
        QByteArray input;
        ArchiveError::Kind kind;
    } cases[] = {
        {"empty input", QByteArray(), ArchiveError::Kind::EndOfData},
        {"half a DWORD", bytes({0x01, 0x02}), ArchiveError::Kind::EndOfData},
        {"text shorter than its length", bytes({0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00}),
         ArchiveError::Kind::EndOfData},
        {"marker without length", bytes({0xFF, 0xFE, 0xFF}), ArchiveError::Kind::EndOfData},
        // A 32-bit length of nearly 4 G code units over a few bytes: refused before allocating.
        {"length far past the end",
         bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 0x41, 0x00}),
         ArchiveError::Kind::EndOfData},
        {"repeated marker", bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}), ArchiveError::Kind::BadFormat},
        {"64-bit length escape", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         ArchiveError::Kind::BadFormat},
    };
    for (const auto& c : cases) {
        ArchiveReader r(c.input);
        try {
            // Only the half-DWORD case is 2 bytes long, so the size picks readUInt32; every other
            // case, the empty one too, goes through readString.
            if (c.input.size() == 2)
                r.readUInt32();
            else
                r.readString();
            // Reached only if the read returned instead of throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
        }
    }
}

TEST(ArchiveReader, CountsAreCheckedAgainstTheBytesLeft)
{
    // Count 0x7FFFFFFF (escaped) of 4-byte elements with 8 bytes left.
    ArchiveReader r(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0}));
    // 0x7FFFFFFF elements of 4 bytes need far more than the 8 bytes left, so the count itself is
    // refused.
    EXPECT_THROW(r.readCount(4), ArchiveError);

    // Two 4-byte elements fit exactly.
    ArchiveReader ok(bytes({0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}));
    // 2 × 4 = 8 equals the bytes left, which is allowed; the position is now 2, just past the
    // count.
    EXPECT_EQ(ok.readCount(4), 2u);

    // Plain int counts of the file formats: negative means none, too many is refused.
    EXPECT_NO_THROW(ok.requireElements(-5, 4));
    EXPECT_NO_THROW(ok.requireElements(2, 4));
    // 3 × 4 = 12 is more than the 8 bytes left, as are the 9 bytes asked for on the next line.
    EXPECT_THROW(ok.requireElements(3, 4), ArchiveError);
    EXPECT_THROW(ok.readBytes(9), ArchiveError);
    EXPECT_EQ(ok.position(), 2); // a failed read consumes nothing
}

TEST(ArchiveWriter, WritingGoesOnAfterTheBytesWereTaken)
{
    ArchiveWriter w;
    w.writeUInt32(0x04030201);
    const QByteArray taken = w.data(); // shares the writer's bytes
    w.writeString(QStringLiteral("ab"));
    w.writeUInt16(0x0605);
    EXPECT_TRUE(sameBytes(taken, bytes({0x01, 0x02, 0x03, 0x04}))) << "what was taken stays as it was";
    EXPECT_TRUE(sameBytes(w.data(), bytes({0x01, 0x02, 0x03, 0x04, // the first number
                                           0xFF, 0xFE, 0xFF, 0x02, // UTF-16 tag, marker, 2 units
                                           'a', 0x00, 'b', 0x00,   // the text
                                           0x05, 0x06})));         // the second number
    EXPECT_EQ(w.size(), 14);
}

TEST(ArchiveWriter, ASinkTakesTheSameBytesInPieces)
{
    const auto writeAll = [](ArchiveWriter& w) {
        for (int i = 0; i < 1000; ++i) {
            w.writeUInt32(std::uint32_t(i) * 2654435761u);
            w.writeString(QStringLiteral("item %1").arg(i));
            w.writeUInt8(std::uint8_t(i));
        }
    };
    ArchiveWriter whole;
    writeAll(whole);

    QByteArray pieces;
    int calls = 0;
    // About 25 000 bytes are written (4 + 4 + 2 × 6 to 8 + 1 per item). With 1000 as its second
    // argument, the streaming writer is expected to call the sink more than ten times, and the
    // joined pieces must equal the whole writer's bytes.
    ArchiveWriter streamed(
        [&](const char* bytes, qint64 length) {
            pieces.append(bytes, int(length));
            ++calls;
            return true;
        },
        1000);
    writeAll(streamed);
    EXPECT_TRUE(streamed.finish());
    EXPECT_EQ(pieces, whole.data());
    EXPECT_GT(calls, 10) << "handed on piece by piece";

    int failing = 0;
    ArchiveWriter refused(
        [&](const char*, qint64) {
            ++failing;
            return false;
        },
        1000);
    writeAll(refused);
    EXPECT_FALSE(refused.finish()) << "a failed piece fails the whole";
    EXPECT_EQ(failing, 1) << "nothing more is handed on after a failure";
}

TEST(ArchiveReader, StringsReadIntoFixedArraysAreCutAndZeroFilled)
{
    ArchiveWriter w;
    w.writeString(QStringLiteral("Arial"));
    w.writeString(QStringLiteral("0123456789"));
    w.writeCodePageString(QStringLiteral("宋体"));
    w.writeString(QString());
    ArchiveReader r(w.data());
    char16_t chars[6];
    // Filled with 'x' first, so any unit the reader fails to zero shows in the checks.
    std::fill(std::begin(chars), std::end(chars), u'x');
    r.readString(chars, 6);
    EXPECT_EQ(QString::fromUtf16(chars), QStringLiteral("Arial"));
    r.readString(chars, 6);
    EXPECT_EQ(QString::fromUtf16(chars), QStringLiteral("01234")) << "at most capacity - 1 units";
    r.readString(chars, 6);
    // Written in the 8-bit GBK form and read back as UTF-16 units; chars[5] being zero shows that
    // the units after the 2-unit text are cleared.
    EXPECT_EQ(QString::fromUtf16(chars), QStringLiteral("宋体"));
    EXPECT_EQ(chars[5], u'\0');
    r.readString(chars, 6);
    EXPECT_EQ(chars[0], u'\0');
    EXPECT_TRUE(r.atEnd());

    ArchiveWriter longer;
    longer.writeUInt8(10); // a 10-byte text with 3 bytes left
    longer.writeBytes("abc", 3);
    ArchiveReader shortInput(longer.data());
    // The 8-bit length 10 exceeds the 3 bytes left, so the read throws even though at most 5 units
    // would be kept.
    EXPECT_THROW(shortInput.readString(chars, 6), ArchiveError);
}

// Texts of every length up to 300 units, and one of 70000, read back unit for unit, whole and
// into a fixed array of 32 units (at most 31 of them and zeros after). The units differ from
// one another, so a unit copied from the wrong place shows.
TEST(ArchiveReader, StringsOfEveryLengthReadBackUnitForUnit)
{
    std::vector<QString> texts;
    // Lengths 0 to 300 cross the one-byte to word boundary at 255, and 70000 needs the dword form.
    for (int length = 0; length <= 300; ++length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(QChar(char16_t(0x4E00 + i)));
        texts.push_back(text);
    }
    texts.push_back(QString(70000, QChar(u'y')));
    ArchiveWriter w;
    for (const QString& text : texts) {
        // Each text is written twice: the first copy is read whole, the second into the 32-unit
        // array.
        w.writeString(text);
        w.writeString(text);
    }
    ArchiveReader r(w.data());
    for (const QString& text : texts) {
        ASSERT_EQ(r.readString(), text) << text.size();
        char16_t chars[32];
        std::fill(std::begin(chars), std::end(chars), u'x');
        r.readString(chars, 32);
        // At most 31 units fit before the closing zero; a 300-unit text keeps its first 31 units
        // and the last unit stays zero.
        const int kept = std::min(text.size(), 31);
        EXPECT_EQ(QString::fromUtf16(chars, kept), text.left(kept)) << text.size();
        EXPECT_TRUE(std::all_of(chars + kept, std::end(chars), [](char16_t unit) { return unit == u'\0'; }))
            << text.size();
    }
    EXPECT_TRUE(r.atEnd());
}
