/*
 * Tests the byte layout and file handling of area.cfg and chl.cfg, saves on a full disk, and the
 * decoding of a relayed page resize. Expected bytes are built field by field with GoldenBytes.
 * AreaConfig::Encode and Save write the screen rectangle and each page's name and geometry.
 * ChannelConfig::Decode and Load read zones into a caller's vector that stays as it was on each
 * failure provoked here, and ChannelConfigCache must fail exactly as a direct Load does.
 * FullFileSystem, makeFifo, makeSparseFile and returnsWithin let the tests provoke a full disk, a
 * FIFO, an oversized file and a blocking read.
 */
#include "GoldenBytes.h"

#include "AreaConfig.h"
#include "ChannelConfig.h"
#include "ChannelConfigCache.h"
#include "FullFileSystem.h"
#include "PageResize.h"
#include "ProgramFile.h"
#include "StandInFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(AreaConfig, ScreenRectangleThenEachPageNameAndSize)
{
    CProgramData program;
    // With no pages, the encoding is four 32-bit screen edges plus a 32-bit page count: 20 bytes.
    EXPECT_EQ(AreaConfig::Encode(RECT{0, 0, 640, 480}, program).size(), 20);

    // Page rectangles are given as edges: 10..138 by 20..84 is encoded below as width 128 and
    // height 64, and -5..5 by 0..1 as width 10 and height 1.
    program.AddPage(0, RECT{10, 20, 138, 84}, 0x808080);
    program.AddPage(0, RECT{-5, 0, 5, 1}, 0xC0C0C0);
    PAGEINFO page;
    program.GetPage(page, 0);
    page.strName = QStringLiteral("A");
    program.SetPage(page, 0);
    program.GetPage(page, 1);
    page.strName = QStringLiteral(u"页");
    program.SetPage(page, 1);

    GoldenBytes g;
    // The screen is written as its four edges, whereas each page below is written as left, top,
    // width and height; the page colour is not written.
    g.i32(100, "screen left").i32(50, "screen top").i32(900, "screen right").i32(650, "screen bottom");
    g.i32(2, "page count");
    // A one-character name takes 6 bytes: tag, marker, length 1 and one UTF-16 unit.
    g.u8(0xFF, "name tag").u16(0xFFFE, "UTF-16 marker").u8(1, "length").u16('A', "text");
    g.i32(10, "left").i32(20, "top").i32(128, "width").i32(64, "height");
    g.str(QStringLiteral(u"页"), "name");
    g.i32(-5, "left").i32(0, "top").i32(10, "width").i32(1, "height");
    const QByteArray bytes = AreaConfig::Encode(RECT{100, 50, 900, 650}, program);
    EXPECT_TRUE(g.matches(bytes));
    // 20 header bytes, then for each page a 6-byte name and 16 bytes of geometry.
    EXPECT_EQ(bytes.size(), 20 + (6 + 16) + (6 + 16));
}

TEST(AreaConfig, SaveReplacesTheFileWholeAndReportsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    CProgramData program;
    program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    ASSERT_TRUE(AreaConfig::Save(folder, RECT{0, 0, 64, 32}, program));
    program.DeletePage(0);
    // The second save, with the only page deleted, must shrink the file to 20 bytes, so Save
    // replaces the file rather than keeping the old tail.
    ASSERT_TRUE(AreaConfig::Save(folder, RECT{0, 0, 64, 32}, program));
    QFile file(folder + QStringLiteral("area.cfg"));
    EXPECT_EQ(file.size(), 20);

    QString error;
    // A folder that does not exist makes Save fail and fill the error text.
    EXPECT_FALSE(
        AreaConfig::Save(folder + QStringLiteral("no-such-folder/"), RECT{0, 0, 1, 1}, program, &error));
    EXPECT_FALSE(error.isEmpty());
}

// An area.cfg larger than the sending library reads is not written; the old file stays.
TEST(AreaConfig, AFileTheLibraryWouldRefuseIsNotWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    CProgramData program;
    // The first save leaves a 20-byte file, against which the refused save is compared.
    ASSERT_TRUE(AreaConfig::Save(folder, RECT{0, 0, 64, 32}, program));
    // Nine page names of a million characters: 18 MB of UTF-16.
    for (int p = 0; p < 9; ++p) {
        program.AddPage(0, RECT{0, 0, 64, 32}, 0);
        PAGEINFO page;
        program.GetPage(page, p);
        // Each name is 1,000,000 UTF-16 units, that is 2,000,000 bytes, so nine of them push the
        // file past the size Save accepts.
        page.strName = QString(1000000, QLatin1Char('n'));
        program.SetPage(page, p);
    }
    QString error;
    EXPECT_FALSE(AreaConfig::Save(folder, RECT{0, 0, 64, 32}, program, &error));
    EXPECT_TRUE(error.contains(QLatin1String("more than"))) << error.toStdString();
    // The file is still 20 bytes, so the refused save did not touch the existing file.
    EXPECT_EQ(QFile(folder + QStringLiteral("area.cfg")).size(), 20);
}

// Program files and area.cfg on a disk with no room left: both saves report it and the
// files keep what they held.
TEST(AreaConfig, AFullDiskIsReportedForAreaConfigAndProgramFiles)
{
    FullFileSystem disk;
    // The test needs a mounted full-disk helper; where none can be mounted, the test is skipped
    // with the helper's reason.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString folder = disk.path() + QLatin1Char('/');
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 64, 32};
    data.program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(folder + QStringLiteral("auto.pro"), data, TimerSection::Automatic, form));
    ASSERT_TRUE(AreaConfig::Save(folder, data.rcScreen, data.program));
    const auto bytes = [&](const char* name) {
        QFile file(folder + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Both files are snapshotted before the disk is filled, so they can be compared after the
    // failing saves.
    const QByteArray program = bytes("auto.pro");
    const QByteArray area = bytes("area.cfg");
    // 200 more pages make both files larger, so the second saves need space that the full disk no
    // longer has.
    for (int i = 0; i < 200; ++i)
        data.program.AddPage(0, RECT{0, 0, 64, 32}, 0); // larger than before
    ASSERT_TRUE(disk.fill());

    QString error;
    EXPECT_FALSE(
        ProgramFile::Save(folder + QStringLiteral("auto.pro"), data, TimerSection::Automatic, form, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed save leaves the old contents in place, byte for byte.
    EXPECT_EQ(bytes("auto.pro"), program);
    error.clear();
    EXPECT_FALSE(AreaConfig::Save(folder, data.rcScreen, data.program, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytes("area.cfg"), area);
}

// A chl.cfg of two zones: the first with one channel of three points, (0, 0) among them;
// the second with no channel.
GoldenBytes channelFile()
{
    // The header is 24 bytes of 32-bit values and 4 single bytes, all skipped by Decode, which
    // puts the zone count at offsets 28 to 31.
    GoldenBytes g;
    for (int i = 0; i < 6; ++i)
        g.i32(1000 + i, "skipped header value");
    g.u8(1, "skipped byte").u8(2, "skipped byte").u8(3, "skipped byte").u8(4, "skipped byte");
    g.i32(2, "zone count");
    g.i32(7, "zone id").str(QStringLiteral("Zone"), "zone name");
    g.i32(3, "zone field 3").i32(4, "zone field 4").i32(5, "zone field 5").i32(6, "zone field 6");
    g.str(QStringLiteral("second"), "zone second text").i32(1, "channel count");
    g.i32(11, "channel field 1").i32(12, "channel field 2");
    g.u8(13, "field 3").u8(14, "field 4").u8(15, "field 5").u8(16, "field 6");
    // Field 7 is stored after field 8, and field 10 before field 9, so Decode must map the stored
    // order back to the numbered fields.
    g.i32(18, "field 8").f32(1.5f, "field 7").i32(20, "field 10").i32(19, "field 9");
    g.str(QStringLiteral("ch"), "field 11").i32(3, "point count");
    // The three points are (0,0), (5,6) and (-1,70000): a negative x and a y beyond 16 bits must
    // come back as full 32-bit values.
    g.i32(0, "x").i32(0, "y").i32(5, "x").i32(6, "y").i32(-1, "x").i32(70000, "y");
    // The second zone has empty strings and no channels.
    g.i32(8, "zone id").str(QString(), "zone name");
    g.i32(0, "zone field 3").i32(0, "zone field 4").i32(0, "zone field 5").i32(0, "zone field 6");
    g.str(QString(), "zone second text").i32(0, "channel count");
    return g;
}

TEST(ChannelConfig, ZonesChannelsAndPointsAsStored)
{
    // zones starts with one entry; a successful Decode replaces the whole list with the file's two
    // zones.
    std::vector<ZONEINFO> zones(1);
    QString error;
    ASSERT_TRUE(ChannelConfig::Decode(channelFile().bytes(), zones, &error)) << error.toStdString();
    ASSERT_EQ(zones.size(), 2u);
    const ZONEINFO& zone = zones[0];
    EXPECT_EQ(zone.nId, 7);
    EXPECT_EQ(zone.strName, QStringLiteral("Zone"));
    EXPECT_EQ(zone.nFields[0], 3);
    EXPECT_EQ(zone.nFields[3], 6);
    EXPECT_EQ(zone.strText, QStringLiteral("second"));
    ASSERT_EQ(zone.vecChannels.size(), 1u);
    const CHANNELINFO& ch = zone.vecChannels[0];
    EXPECT_EQ(ch.nField1, 11);
    EXPECT_EQ(ch.nField2, 12);
    EXPECT_EQ(ch.byFields[0], 13);
    EXPECT_EQ(ch.byFields[3], 16);
    EXPECT_EQ(ch.fField7, 1.5f);
    EXPECT_EQ(ch.nField8, 18);
    EXPECT_EQ(ch.nField9, 19);
    EXPECT_EQ(ch.nField10, 20);
    EXPECT_EQ(ch.strField11, QStringLiteral("ch"));
    ASSERT_EQ(ch.vecPoints.size(), 3u);
    EXPECT_EQ(ch.vecPoints[0].x, 0);
    EXPECT_EQ(ch.vecPoints[0].y, 0);
    EXPECT_EQ(ch.vecPoints[2].x, -1);
    EXPECT_EQ(ch.vecPoints[2].y, 70000);
    EXPECT_EQ(zones[1].nId, 8);
    EXPECT_TRUE(zones[1].vecChannels.empty());
}

TEST(ChannelConfig, ZoneCountZeroOrBelowEmptiesTheList)
{
    // A count of 0 or a negative count is accepted and clears the list, here from two entries to
    // none.
    for (int count : {0, -3}) {
        GoldenBytes g;
        for (int i = 0; i < 6; ++i)
            g.i32(0, "skipped header value");
        g.i32(0, "four skipped bytes").i32(count, "zone count");
        std::vector<ZONEINFO> zones(2);
        ASSERT_TRUE(ChannelConfig::Decode(g.bytes(), zones));
        EXPECT_TRUE(zones.empty()) << count;
    }
}

TEST(ChannelConfig, DamagedFileKeepsTheZonesLoadedBefore)
{
    const QByteArray good = channelFile().bytes();
    std::vector<QByteArray> damaged;
    // Every prefix of the good file, from empty to one byte short, must fail.
    for (int cut = 0; cut < good.size(); ++cut)
        damaged.push_back(good.left(cut));
    QByteArray hugeZones = good;
    // Offsets 28 to 31 hold the zone count; overwriting them gives 0x7FFFFFFF, far more zones than
    // the file holds.
    hugeZones[28] = '\xFF';
    hugeZones[29] = '\xFF';
    hugeZones[30] = '\xFF';
    hugeZones[31] = '\x7F';
    damaged.push_back(hugeZones);
    QByteArray hugePoints = good;
    // The pattern is a count of 3 followed by the point (0,0). The first place it occurs is the
    // channel's point count.
    const int pointCountAt = good.indexOf(QByteArray::fromHex("03000000"
                                                              "00000000"
                                                              "00000000"));
    ASSERT_GT(pointCountAt, 0);
    // Setting the count's top byte makes it 0x10000003, over 268 million points, with only three
    // present.
    hugePoints[pointCountAt + 3] = '\x10';
    damaged.push_back(hugePoints);

    // Each damaged input must fail with an error and leave the single pre-set zone, id 42,
    // unchanged.
    for (const QByteArray& bytes : damaged) {
        std::vector<ZONEINFO> zones(1);
        zones[0].nId = 42;
        QString error;
        EXPECT_FALSE(ChannelConfig::Decode(bytes, zones, &error)) << bytes.size();
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(zones.size(), 1u);
        EXPECT_EQ(zones[0].nId, 42);
    }
}

TEST(ChannelConfig, MissingOrEmptyFileKeepsTheZones)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    std::vector<ZONEINFO> zones(1);
    zones[0].nId = 42;
    // A missing file and a zero-length file both give NotFound and leave the zones as they were.
    EXPECT_EQ(ChannelConfig::Load(folder, zones), ChannelConfig::Status::NotFound);
    QFile file(folder + QStringLiteral("chl.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(ChannelConfig::Load(folder, zones), ChannelConfig::Status::NotFound);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].nId, 42);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(channelFile().bytes());
    file.close();
    EXPECT_EQ(ChannelConfig::Load(folder, zones), ChannelConfig::Status::Loaded);
    EXPECT_EQ(zones.size(), 2u);
}

// The page index of a relayed resize comes from outside: only an existing page is resized.
TEST(PageResize, WidthInTheHighWordHeightInTheLowAndPageChecked)
{
    // The second argument carries width 200 in the high 16 bits and height 100 in the low 16; the
    // third is the page count.
    const auto request = decodePageResize(1, (200u << 16) | 100u, 2);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->page, 1);
    EXPECT_EQ(request->width, 200);
    EXPECT_EQ(request->height, 100);
    // All bits set gives width 0xFFFF, so the width is taken as an unsigned 16-bit value.
    EXPECT_EQ(decodePageResize(0, 0xFFFFFFFFu, 1)->width, 0xFFFF);

    struct Case
    {
        std::uint32_t page;
        int pageCount;
    } refused[] = {{2, 2}, {0, 0}, {0xFFFFFFFFu, 3}, {0x80000000u, 5}};
    // Refused cases: a page equal to the count, any page when there are none, and page numbers
    // with the top bit set; 0x00C80064 is 200 by 100.
    for (const Case& c : refused)
        EXPECT_FALSE(decodePageResize(c.page, 0x00C80064u, c.pageCount)) << c.page << " of " << c.pageCount;
}

} // namespace

// chl.cfg is asked for on every page resize: a FIFO or an oversized file in its place is
// refused at once with the reason, and the zones stay as they were.
TEST(ChannelConfig, OnlyARegularFileWithinTheBoundIsRead)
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
        {"one byte over", [](const QString& p) { return makeSparseFile(p, ChannelConfig::MaxFileBytes + 1); },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // Puts either a FIFO or a file of MaxFileBytes + 1 bytes where chl.cfg is expected.
        ASSERT_TRUE(c.make(folder + QStringLiteral("chl.cfg")));
        std::vector<ZONEINFO> zones(2);
        zones[1].nId = 7;
        ChannelConfig::Status status = ChannelConfig::Status::Loaded;
        ChannelConfigCache::Status cached = ChannelConfigCache::Status::Loaded;
        QString error;
        QString cachedError;
        ChannelConfigCache cache;
        // Both the direct Load and the cache run under a 10-second bound, so a read that blocks on
        // the FIFO fails the test instead of hanging it.
        ASSERT_TRUE(returnsWithin(10s, [&] {
            status = ChannelConfig::Load(folder, zones, &error);
            cached = cache.load(folder, zones, &cachedError);
        })) << "blocked";
        EXPECT_EQ(status, ChannelConfig::Status::Failed);
        EXPECT_EQ(cached, ChannelConfigCache::Status::Failed);
        // The cache must report the same error text as the direct Load.
        EXPECT_EQ(cachedError, error);
        EXPECT_TRUE(error.contains(QStringLiteral("chl.cfg")) && error.contains(QLatin1String(c.reason)))
            << error.toStdString();
        ASSERT_EQ(zones.size(), 2u);
        EXPECT_EQ(zones[1].nId, 7);
    }
}
