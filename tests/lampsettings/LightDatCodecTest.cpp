/*
 * Pins down the Light.dat format and the file layer above it. A file is a 32-bit record count
 * followed by records made of a tagged name, thirteen 32-bit values, four optional spare bytes, a
 * 32-bit pin count and 16-bit pins. GoldenBytes images of this layout are compared with
 * LightDatCodec::encode and fed to decode. Decode tests cover both record layouts, single-byte
 * names, non-positive counts and damaged input, where the records completed before the damage are
 * kept. LightDatFile tests use temporary folders to check read states, failed writes that keep the
 * old file, and the type and size bound on what is read.
 */
#include "LightDatCodec.h"
#include "FullFileSystem.h"
#include "GoldenBytes.h"
#include "IcNames.h"
#include "LightDatFile.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A record with the new-record values, as Light.dat lays it out.
void appendNewRecord(GoldenBytes& g, const char* name, int32_t icNum, uint16_t pinCount)
{
    // Only names under 255 units fit the one-byte length used here.
    g.u8({0xFF, 0xFE, 0xFF});                   // UTF-16 tag
    g.u8({static_cast<uint8_t>(strlen(name))}); // length in code units
    g.utf16(name);
    g.i32(icNum);
    g.i32(0);           // useWhite
    g.i32(100);         // whiteRate
    g.i32(100);         // adjustBlue
    g.i32(100);         // adjustGreen
    g.i32(100);         // adjustRed
    g.i32(100);         // adjustWhite
    g.i32(0);           // isOeReverse
    g.i32(0);           // isLatchReverse
    g.i32(0);           // isDataReverse
    g.i32(0);           // isClkReverse
    g.i32(0);           // rgbwModeFlag
    g.i32(100);         // adjustAddBright
    // The four spare bytes are written, so these records use the WithSpareBytes layout.
    g.u8({0, 0, 0, 0}); // sup1..sup4
    g.i32(pinCount);
    // Pins are numbered from 1, the identity order the default types use.
    for (uint16_t pin = 1; pin <= pinCount; ++pin)
        g.u16(pin); // pins 1..P
}

// The two default lamp types as Light.dat lays them out: 4 + 100 + 82 bytes.
QByteArray defaultFileBytes()
{
    // TM1812 takes 4 prefix + 12 name + 52 values + 4 spare + 4 count + 24 pin bytes = 100;
    // DMX512, with 3 pins, takes 82.
    GoldenBytes g;
    g.i32(2); // N
    appendNewRecord(g, "TM1812", 20, 12);
    appendNewRecord(g, "DMX512", 5, 3);
    return g.bytes();
}

// One record after the name: 13 values, optional spare bytes, pins.
void appendBody(GoldenBytes& g, bool spare, int32_t pinCount, std::initializer_list<uint16_t> pins)
{
    // Each value equals its slot index, so a decoded field shows which slot it was read from.
    for (int i = 0; i < 13; ++i)
        g.i32(i); // icNum 0, useWhite 1, whiteRate 2, blue 3, green 4, red 5, ...
    if (spare)
        g.u8({0xFF, 0x01, 0x80, 0x7F});
    g.i32(pinCount);
    for (uint16_t p : pins)
        g.u16(p);
}

} // namespace

TEST(IcNames, OrderIsTheStoredOne)
{
    // Positions are the stored icNum values, so this order must not change; unknown names, or
    // names in a different case, give -1.
    ASSERT_EQ(IcNames::all().size(), IcNames::kCount);
    EXPECT_EQ(IcNames::findIcIndex("LPD1109"), 0);
    EXPECT_EQ(IcNames::findIcIndex("DMX512"), 5);
    EXPECT_EQ(IcNames::findIcIndex("TM1812"), 20);
    EXPECT_EQ(IcNames::findIcIndex("MY9231_14"), 29);
    EXPECT_EQ(IcNames::findIcIndex("MY9291_12"), 32);
    EXPECT_EQ(IcNames::findIcIndex("74HC595"), 60);
    EXPECT_EQ(IcNames::findIcIndex("LX2006"), 86);
    EXPECT_EQ(IcNames::findIcIndex("Kelvrane-TM1812"), 90);
    EXPECT_EQ(IcNames::findIcIndex("SM16703"), 99);
    EXPECT_EQ(IcNames::findIcIndex("UCS3903"), -1);
    EXPECT_EQ(IcNames::findIcIndex("tm1812"), -1); // case-sensitive
}

TEST(LightDatCodec, DefaultLibraryIs186BytesAsLaidOut)
{
    const QByteArray bytes = LightDatCodec::encode(defaultLights());
    EXPECT_EQ(bytes.size(), 186);
    EXPECT_TRUE(sameBytes(bytes, defaultFileBytes()));

    // Decoding the same image must report WithSpareBytes and give back exactly the defaults.
    const auto decoded = LightDatCodec::decode(defaultFileBytes());
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.layout, LightDatCodec::Layout::WithSpareBytes);
    EXPECT_EQ(decoded.lights, defaultLights());
}

TEST(LightDatCodec, ValuesAreStoredInFileOrderNotDeclarationOrder)
{
    LightInfo light;
    light.name = "A";
    light.adjustRed = 10;
    light.adjustGreen = 20;
    light.adjustBlue = 30;
    light.isOeReverse = 1;
    light.isClkReverse = 0;
    light.isLatchReverse = 2;
    light.isDataReverse = 3;
    light.sup1 = -1;
    light.grayBit = 12;
    light.gammaValue = 2.2f;
    // The file stores blue, green, red and then OE, Latch, Data, CLK, unlike the order the fields
    // were set in above, so a swapped pair in encode shows up as wrong bytes; sup1 -1 is written
    // as 0xFF.
    const QByteArray bytes = LightDatCodec::encode({light});

    GoldenBytes g;
    g.i32(1);                    // N
    g.u8({0xFF, 0xFE, 0xFF, 1}); // tag, length
    g.utf16("A");
    g.i32(0).i32(0).i32(100);      // icNum, useWhite, whiteRate
    g.i32(30).i32(20).i32(10);     // blue, green, red
    g.i32(100);                    // adjustWhite
    g.i32(1).i32(2).i32(3).i32(0); // OE, Latch, Data, CLK
    g.i32(0).i32(100);             // rgbwModeFlag, adjustAddBright
    g.u8({0xFF, 0, 0, 0});         // sup1..sup4
    g.i32(0);                      // no pins
    EXPECT_TRUE(sameBytes(bytes, g.bytes()));

    // grayBit and gamma are not stored: they come back as 8 and 1.0.
    const auto decoded = LightDatCodec::decode(bytes);
    ASSERT_TRUE(decoded.ok());
    // Every other field, including the reversed flags and sup1, must come back unchanged.
    LightInfo expected = light;
    expected.grayBit = 8;
    expected.gammaValue = 1.0f;
    EXPECT_EQ(decoded.lights.at(0), expected);
}

TEST(LightDatCodec, NameLengthForms)
{
    struct Case
    {
        int length;
        std::vector<uint8_t> prefix; // tag and length
    };
    // Lengths up to 254 take one byte. 0xFF escapes to a 16-bit length, and 65534 (0xFFFE, the
    // same bits as the tag's FE FF) escapes once more, to 0xFFFF and a 32-bit length.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        LightInfo light;
        // A non-ASCII unit makes each name character cost two bytes.
        light.name = QString(c.length, QChar(0x706F));
        const QByteArray bytes = LightDatCodec::encode({light});
        const QByteArray prefix = bytes.mid(4, int(c.prefix.size()));
        EXPECT_EQ(prefix, QByteArray(reinterpret_cast<const char*>(c.prefix.data()), int(c.prefix.size())));
        // 4 count bytes + prefix + 2 per unit + 52 values + 4 spare + 4 pin count; for 255 units
        // that is 580.
        EXPECT_EQ(bytes.size(), 4 + int(c.prefix.size()) + 2 * c.length + 52 + 4 + 4);

        const auto decoded = LightDatCodec::decode(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.lights.at(0).name, light.name);
    }
}

TEST(LightDatCodec, SingleByteNamesAreReadAndRewrittenAsUtf16)
{
    GoldenBytes g;
    g.i32(2);
    g.u8({4, 0xB5, 0xC6, 0xBE, 0xDF}); // length 4, "灯具" in the Chinese code page
    appendBody(g, true, 1, {7});
    // 0xFF followed by a 16-bit 3, which is not the tag's 0xFFFE, so three single-byte characters
    // follow.
    g.u8({0xFF, 0x03, 0x00, 'A', 'B', 'C'}); // 16-bit length form, no UTF-16 tag
    appendBody(g, true, 0, {});

    const auto decoded = LightDatCodec::decode(g.bytes());
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    ASSERT_EQ(decoded.lights.size(), 2u);
    EXPECT_EQ(decoded.lights[0].name, QString::fromUtf8("灯具"));
    EXPECT_EQ(decoded.lights[1].name, QString("ABC"));

    // Names read in the single-byte form are written back in the tagged UTF-16 form, with a
    // one-byte length.
    const QByteArray rewritten = LightDatCodec::encode(decoded.lights);
    GoldenBytes name;
    name.u8({0xFF, 0xFE, 0xFF, 2}).u16(0x706F).u16(0x5177); // tag, length, 灯具 in UTF-16LE
    EXPECT_EQ(rewritten.mid(4, name.bytes().size()), name.bytes());
}

TEST(LightDatCodec, ReadsBothRecordLayoutsAndKeepsSpareBytes)
{
    // Both layouts carry the same values and differ only in the four spare bytes before the pin
    // count, so decode must tell them apart from the data.
    for (bool spare : {true, false}) {
        SCOPED_TRACE(spare ? "with spare bytes" : "without spare bytes");
        GoldenBytes g;
        g.i32(2);
        g.u8({0xFF, 0xFE, 0xFF, 1}).utf16("X");
        appendBody(g, spare, 3, {1, 2, 3});
        g.u8({0xFF, 0xFE, 0xFF, 1}).utf16("Y");
        appendBody(g, spare, 2, {4, 5});

        const auto decoded = LightDatCodec::decode(g.bytes());
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.layout,
                  spare ? LightDatCodec::Layout::WithSpareBytes : LightDatCodec::Layout::WithoutSpareBytes);
        ASSERT_EQ(decoded.lights.size(), 2u);
        const LightInfo& x = decoded.lights[0];
        EXPECT_EQ(x.adjustBlue, 3);
        EXPECT_EQ(x.adjustRed, 5);
        EXPECT_EQ(x.isOeReverse, 7);
        EXPECT_EQ(x.isClkReverse, 10);
        EXPECT_EQ(x.adjustAddBright, 12);
        EXPECT_EQ(x.pins, (std::vector<uint16_t>{1, 2, 3}));
        EXPECT_EQ(decoded.lights[1].pins, (std::vector<uint16_t>{4, 5}));
        if (spare) {
            EXPECT_EQ(x.sup1, -1);
            EXPECT_EQ(x.sup2, 1);
            EXPECT_EQ(x.sup3, -128);
            EXPECT_EQ(x.sup4, 127);
        } else {
            // Without spare bytes the sup fields keep their zero default.
            EXPECT_EQ(x.sup1, 0);
            EXPECT_EQ(x.sup4, 0);
        }
    }
}

TEST(LightDatCodec, CountsOfZeroOrBelow)
{
    // count keeps the raw stored value even when no record is read, so INT32_MIN stays
    // distinguishable from 0.
    for (int32_t n : {0, -1, INT32_MIN}) {
        const auto decoded = LightDatCodec::decode(GoldenBytes().i32(n).bytes());
        EXPECT_TRUE(decoded.ok());
        EXPECT_TRUE(decoded.lights.empty());
        EXPECT_EQ(decoded.count, n); // for the reader to tell
    }
    // A record whose pin count is 0 or negative reads no pin bytes, so the record still ends right
    // after the count.
    for (int32_t p : {0, -5}) {
        GoldenBytes g;
        g.i32(1).u8({0xFF, 0xFE, 0xFF, 1}).utf16("Z");
        appendBody(g, true, p, {});
        const auto decoded = LightDatCodec::decode(g.bytes());
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_TRUE(decoded.lights.at(0).pins.empty());
    }
}

TEST(LightDatCodec, DamagedFilesKeepTheCompleteRecords)
{
    const QByteArray good = defaultFileBytes();
    struct Case
    {
        const char* what;
        QByteArray bytes;
        size_t kept;
    };
    // Byte 104 starts the second record: 4 count bytes plus the first record's 100.
    QByteArray hugeCount = good;
    hugeCount.replace(0, 4, GoldenBytes().i32(INT32_MAX).bytes());
    // The second record's one-byte length at 104 + 3 becomes 0xFF, then 0xFFFF, then a 32-bit
    // length of all ones, far past the end.
    QByteArray hugeName = good;
    hugeName.replace(104 + 3, 1, GoldenBytes().u8({0xFF, 0xFF, 0xFF}).i32(-1).bytes()); // 32-bit length
    QByteArray hugePins = good;
    // 104 + 72 is the second record's pin count: 4 prefix + 12 name + 52 values + 4 spare bytes.
    hugePins.replace(104 + 72, 4, GoldenBytes().i32(INT32_MAX).bytes());
    // left(10) stops 2 bytes into the first name; left(185) drops the last byte of DMX512's third
    // pin.
    const Case cases[] = {
        {"count only partly there", good.left(3), 0},
        {"cut inside the first name", good.left(10), 0},
        {"cut inside the second record's values", good.left(104 + 30), 1},
        {"cut inside the last pins", good.left(185), 1},
        {"count larger than the records", hugeCount, 2},
        {"name length past the end", hugeName, 1},
        {"pin count past the end", hugePins, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = LightDatCodec::decode(c.bytes);
        // Every damaged input fails, yet the records read in full before the damage are returned.
        EXPECT_FALSE(decoded.ok());
        ASSERT_EQ(decoded.lights.size(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(decoded.lights[0], defaultLights()[0]);
        }
    }
}

TEST(LightDatFile, MissingEmptyAndWrittenFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Light.dat");

    // A path with no file reads as Missing and a zero-length file as Empty, two states separate
    // from Read.
    EXPECT_EQ(LightDatFile::read(path).state, LightDatFile::ReadState::Missing);

    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(LightDatFile::read(path).state, LightDatFile::ReadState::Empty);

    // write returns an error text, which is empty on success.
    EXPECT_TRUE(LightDatFile::write(path, defaultLights()).isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sameBytes(written.readAll(), defaultFileBytes()));
    const auto back = LightDatFile::read(path);
    EXPECT_EQ(back.state, LightDatFile::ReadState::Read);
    EXPECT_EQ(back.content.lights, defaultLights());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Light.dat"});
}

TEST(LightDatFile, FailedWriteIsReportedAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The write reports an error when the parent folder does not exist.
    EXPECT_FALSE(LightDatFile::write(dir.filePath("no/such/folder/Light.dat"), defaultLights()).isEmpty());

    // A folder standing where the file should be cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Light.dat"));
    EXPECT_FALSE(LightDatFile::write(dir.filePath("Light.dat"), defaultLights()).isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("Light.dat")).isDir());

    // Reading a folder at the path must not report Read.
    const auto damaged = LightDatFile::read(dir.filePath("Light.dat"));
    EXPECT_NE(damaged.state, LightDatFile::ReadState::Read);
}

TEST(LightDatFile, AFullDiskIsReportedAndTheFileKept)
{
    FullFileSystem disk;
    // The test needs a small file system it can fill; without one it is skipped, with the reason
    // given.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath(QStringLiteral("Light.dat"));
    std::vector<LightInfo> lights = defaultLights();
    ASSERT_TRUE(LightDatFile::write(path, lights).isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Two hundred more 100-byte records grow the image by 20000 bytes, more than the filled disk
    // can take.
    for (int i = 0; i < 200; ++i)
        lights.push_back(lights.front());
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(LightDatFile::write(path, lights).isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier bytes are still there, so the failed write left the old file as it was.
    EXPECT_EQ(file.readAll(), before);
}

// A FIFO or an oversized file in Light.dat's place is not read: the caller hears why and has
// no records from it.
TEST(LightDatFile, OnlyARegularFileWithinTheBoundIsRead)
{
    using namespace std::chrono_literals;
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
        {"one byte over", [](const QString& p) { return makeSparseFile(p, LightDatFile::MaxFileBytes + 1); },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Light.dat"));
        ASSERT_TRUE(c.make(path));
        LightDatFile::ReadResult result;
        // Opening a FIFO for reading blocks until a writer appears, so the read runs under a time
        // limit.
        ASSERT_TRUE(returnsWithin(10s, [&] { result = LightDatFile::read(path); })) << "blocked";
        EXPECT_EQ(result.state, LightDatFile::ReadState::Unreadable);
        EXPECT_TRUE(result.content.lights.empty());
        // The error must name both the path and the reason word for the case.
        EXPECT_TRUE(result.content.error.contains(path) &&
                    result.content.error.contains(QLatin1String(c.reason)))
            << result.content.error.toStdString();
    }
}
