// area.cfg as the main program writes it: a 20-byte header (screen rectangle and page
// count), then per page an archive UTF-16 string and four int32 (left, top, width, height).

#include "AreaConfig.h"

#include "StandInFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte by byte: GCC 12 at -O3 takes inserting the list for an overflow (-Wstringop-overflow).
void append(Bytes& out, std::initializer_list<std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes)
        out.push_back(b);
}

// The header with a screen rectangle of 0,0,128,64 and `count` pages.
Bytes header(std::uint8_t count)
{
    // Every field is a little-endian int32, giving five groups of four bytes, 20 in all. Because
    // `count` is one byte, no more than 255 pages can be built here.
    Bytes b;
    append(b, {0x00, 0x00, 0x00, 0x00});  // left 0
    append(b, {0x00, 0x00, 0x00, 0x00});  // top 0
    append(b, {0x80, 0x00, 0x00, 0x00});  // right 128
    append(b, {0x40, 0x00, 0x00, 0x00});  // bottom 64
    append(b, {count, 0x00, 0x00, 0x00}); // page count
    return b;
}

// A page rectangle 16,8 of 32 x 24.
void appendRect(Bytes& b)
{
    append(b, {0x10, 0x00, 0x00, 0x00}); // left 16
    append(b, {0x08, 0x00, 0x00, 0x00}); // top 8
    append(b, {0x20, 0x00, 0x00, 0x00}); // width 32
    append(b, {0x18, 0x00, 0x00, 0x00}); // height 24
}

// The parser works on a memory buffer and its length, so these tests touch no file.
AreaReadResult parse(const Bytes& b)
{
    return parseAreaConfig(b.data(), b.size());
}

TEST(AreaConfig, EmptyProgramIsTwentyBytes)
{
    const Bytes b = header(0);
    ASSERT_EQ(b.size(), 20u);
    const AreaReadResult r = parse(b);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.config.screen.left, 0);
    EXPECT_EQ(r.config.screen.top, 0);
    EXPECT_EQ(r.config.screen.right, 128);
    EXPECT_EQ(r.config.screen.bottom, 64);
    EXPECT_TRUE(r.config.pages.empty());
}

// Read little-endian, F6 FF FF FF is 0xFFFFFFF6, which is -10 as a signed int32. The parser must
// keep that sign.
TEST(AreaConfig, NegativeRectangleValuesAreKept)
{
    Bytes b;
    append(b, {0xF6, 0xFF, 0xFF, 0xFF}); // left -10
    append(b, {0xEC, 0xFF, 0xFF, 0xFF}); // top -20
    append(b, {0x00, 0x04, 0x00, 0x00}); // right 1024
    append(b, {0x00, 0x03, 0x00, 0x00}); // bottom 768
    append(b, {0x00, 0x00, 0x00, 0x00}); // page count 0
    const AreaReadResult r = parse(b);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.config.screen.left, -10);
    EXPECT_EQ(r.config.screen.top, -20);
    EXPECT_EQ(r.config.screen.right, 1024);
    EXPECT_EQ(r.config.screen.bottom, 768);
}

TEST(AreaConfig, PagesInFileOrderWithTheirNames)
{
    Bytes b = header(2);
    // A name is a tag byte 0xFF, the marker 0xFE 0xFF, a length in UTF-16 units, then two bytes
    // per unit, low byte first.
    append(b, {0xFF, 0xFE, 0xFF}); // UTF-16 string tag and marker
    append(b, {0x01});             // length 1
    append(b, {0x41, 0x00});       // "A"
    appendRect(b);
    append(b, {0xFF, 0xFE, 0xFF});       // UTF-16 string tag and marker
    append(b, {0x02});                   // length 2
    append(b, {0x75, 0x98, 0x62, 0x97}); // "页面" (U+9875 U+9762)
    appendRect(b);
    // 20 header bytes, then 3+1+2 = 6 for the first name and 16 for its rectangle, then 3+1+4 = 8
    // for the second name and 16 again.
    ASSERT_EQ(b.size(), 20u + 6 + 16 + 8 + 16);

    const AreaReadResult r = parse(b);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.config.pages.size(), 2u);
    EXPECT_EQ(r.config.pages[0].name, u"A");
    EXPECT_EQ(r.config.pages[1].name, u"\u9875\u9762");
    for (const AreaPage& page : r.config.pages) {
        EXPECT_EQ(page.left, 16);
        EXPECT_EQ(page.top, 8);
        EXPECT_EQ(page.width, 32);
        EXPECT_EQ(page.height, 24);
    }
}

TEST(AreaConfig, LongerLengthForms)
{
    struct Case
    {
        const char* name;
        Bytes lengthBytes; // what follows the tag and marker
        std::size_t units;
    };
    // A first length byte below 0xFF is the length itself. 0xFF means a 16-bit length follows, and
    // 0xFFFF there means a 32-bit length follows. For example, 300 = 0x012C is written as 2C 01,
    // and 65534 as FE FF 00 00.
    const Case cases[] = {
        {"empty", {0x00}, 0},
        {"254 units, one byte", {0xFE}, 254},
        {"255 units, 0xFF + 16 bits", {0xFF, 0xFF, 0x00}, 255},
        {"300 units, 0xFF + 16 bits", {0xFF, 0x2C, 0x01}, 300},
        {"65534 units, 0xFF 0xFFFF + 32 bits", {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, 65534},
    };
    for (const Case& c : cases) {
        Bytes b = header(1);
        append(b, {0xFF, 0xFE, 0xFF}); // UTF-16 string tag and marker
        b.insert(b.end(), c.lengthBytes.begin(), c.lengthBytes.end());
        // The last case adds 65534 × 2 = 131068 name bytes before the rectangle.
        for (std::size_t i = 0; i < c.units; ++i)
            append(b, {0x5A, 0x00}); // 'Z'
        appendRect(b);
        const AreaReadResult r = parse(b);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        ASSERT_EQ(r.config.pages.size(), 1u) << c.name;
        EXPECT_EQ(r.config.pages[0].name, std::u16string(c.units, u'Z')) << c.name;
        // A height of 24 shows that the name ended at exactly the right byte, because the
        // rectangle is read right after it.
        EXPECT_EQ(r.config.pages[0].height, 24) << c.name;
    }
}

TEST(AreaConfig, BadFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* reason; // part of the error text
    };
    // Builds a one-page file: the header with count 1, followed by `tail`.
    auto onePage = [](Bytes tail) {
        Bytes b = header(1);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // A valid one-page file with name "A"; other cases cut it or change its count.
    Bytes fullPage = onePage({0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00});
    appendRect(fullPage);
    // Bytes 16 to 19 hold the page count; four 0xFF bytes make it -1 as a signed int32.
    Bytes negative = header(0);
    negative[16] = 0xFF; // page count -1
    negative[17] = 0xFF;
    negative[18] = 0xFF;
    negative[19] = 0xFF;
    Bytes short19 = header(0);
    short19.pop_back(); // 19 bytes: the count's last byte is missing
    // The count is 0x7F000000 while the file ends after the header, so the count must be refused
    // against the file's size before any page is read.
    Bytes huge = header(0);
    huge[19] = 0x7F; // page count 0x7F000000 with no entries behind it

    // Some of the refusals: a first byte other than 0xFF is not a UTF-16 string, and neither is FF
    // FF as the marker. Length 0xC8 (200 units, so 400 bytes) finds only 16 bytes left. The 32-bit
    // form asks for 0x7FFFFFFF units. 0xFFFE in the 16-bit form must be refused as a bad length
    // form.
    const Case cases[] = {
        {"nothing", {}, "header"},
        {"header cut short", short19, "header"},
        {"negative count", negative, "negative page count"},
        {"count past the file", huge, "exceeds the file"},
        {"second page missing",
         [&] {
             Bytes b = fullPage;
             // Raising the valid file's count to 2 leaves the second page with no bytes.
             b[16] = 2;
             return b;
         }(),
         "exceeds the file"},
        {"8-bit string", onePage({0x01, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "not a UTF-16"},
        {"wrong marker", onePage({0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "not a UTF-16"},
        {"name past the end",
         onePage({0xFF, 0xFE, 0xFF, 0xC8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "past the end"},
        {"32-bit length far past the end",
         onePage({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "past the end"},
        {"16-bit length 0xFFFE",
         onePage({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "bad length form"},
        {"rectangle cut short", Bytes(fullPage.begin(), fullPage.end() - 1), "rectangle is cut short"},
    };
    // Each reason is checked as a substring, so the error may carry more text around it.
    for (const Case& c : cases) {
        const AreaReadResult r = parse(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(AreaConfig, MissingFileIsRefused)
{
    // The folder does not exist, so the open fails and the error says it cannot open the file.
    const AreaReadResult r = readAreaConfigFile("/nonexistent-folder/area.cfg");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot open"), std::string::npos);
}

// A FIFO can block an open or a read, and /dev/zero never ends, so a file must be judged by its
// type and size before it is read. Each call gets ten seconds.
TEST(AreaConfig, AFifoADeviceOrAnOversizedFileIsRefusedAtOnceByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo.cfg"))).toStdString();
    ASSERT_TRUE(makeFifo(QString::fromStdString(fifo)));
    const std::string large = QFile::encodeName(dir.filePath(QStringLiteral("area.cfg"))).toStdString();
    // The file claims one byte more than kMaxAreaConfigBytes, which is just enough to cross the
    // bound.
    ASSERT_TRUE(makeSparseFile(QString::fromStdString(large), qint64(kMaxAreaConfigBytes) + 1));
    const struct
    {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a FIFO", fifo, "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
        {"one byte over the bound", large, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaReadResult r;
        // r.ok starts true, so a result the call never wrote would fail the EXPECT_FALSE below.
        r.ok = true;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] { r = readAreaConfigFile(c.path); }))
            << "blocked";
        EXPECT_FALSE(r.ok);
        // The error must name the path as well as the reason.
        EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

} // namespace
