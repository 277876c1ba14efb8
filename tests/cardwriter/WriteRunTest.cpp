#include "WriteRun.h"
#include "CardLayout.h"
#include "CardWriter.h"
#include "FileBlockDevice.h"
#include "GoldenBytes.h"
#include "RemovableDevices.h"
#include "RgbProgram.h"
#include "StandInFiles.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t ImageSectors = 30000;
constexpr std::uint32_t VolumeStart = 8192;

struct Range
{
    std::uint64_t first;
    std::uint64_t count;
}; // sectors

QByteArray readImage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the image into `into`, whose memory is kept from one read to the next: a test that
// reads a whole image at every case would otherwise pay for fresh memory each time, more
// than for the run it checks.
bool readImageInto(const QString& path, QByteArray& into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    into.resize(int(file.size()));
    return file.read(into.data(), into.size()) == into.size();
}

QByteArray sectors(const QByteArray& image, std::uint64_t first, std::uint64_t count)
{
    return image.mid(int(first * 512), int(count * 512));
}

// Hash of every sector outside `touched`.
QByteArray hashOfTheRest(const QByteArray& image, const std::vector<Range>& touched)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (std::uint64_t s = 0; s < std::uint64_t(image.size()) / 512; ++s) {
        bool inside = false;
        for (const Range& r : touched)
            inside = inside || (s >= r.first && s < r.first + r.count);
        if (!inside)
            hash.addData(image.constData() + s * 512, 512);
    }
    return hash.result();
}

// The first sector outside `touched` that differs between the two images, or -1.
qint64 firstChangedOutside(const QByteArray& before, const QByteArray& after,
                           const std::vector<Range>& touched)
{
    if (before.size() != after.size())
        return 0;
    const auto differ = [&](std::uint64_t first, std::uint64_t count) {
        return std::memcmp(before.constData() + first * 512, after.constData() + first * 512, count * 512) !=
               0;
    };
    // Each stretch between touched sectors is compared whole, and sector by sector only where
    // it differs.
    const std::uint64_t sectors = std::uint64_t(before.size()) / 512;
    for (std::uint64_t s = 0; s < sectors;) {
        std::uint64_t end = sectors;
        bool inside = false;
        for (const Range& r : touched) {
            if (s >= r.first && s < r.first + r.count) {
                inside = true;
                s = r.first + r.count;
                break;
            }
            if (r.first > s)
                end = std::min(end, r.first);
        }
        if (inside)
            continue;
        if (differ(s, end - s)) {
            while (!differ(s, 1)) // one of them differs
                ++s;
            return qint64(s);
        }
        s = end;
    }
    return -1;
}

// sameBytes() for megabytes: the byte by byte search for the first difference is made only
// where there is one.
::testing::AssertionResult sameLargeBytes(const QByteArray& actual, const QByteArray& expected)
{
    return actual == expected ? ::testing::AssertionSuccess() : sameBytes(actual, expected);
}

TestLamp lamp(std::vector<std::uint8_t> pins)
{
    TestLamp l;
    l.pins = std::move(pins);
    return l;
}

QByteArray counting(int length, int seed)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(char((i * 7 + seed) & 0xFF));
    return out;
}

// A program of one port of `dots` RGB dots.
TestProgram oneRgbPort(std::uint32_t dots, const QByteArray& frames)
{
    TestProgram p;
    p.dots = dots;
    p.portDots = {std::uint16_t(dots)};
    p.portTypes = {0};
    p.lamps = {lamp({1, 2, 3})};
    p.frames = frames;
    return p;
}

class WriteRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makePrograms());
        m_image = m_dir.filePath("card.img");
        TestCardImage card;
        card.volumeStart = VolumeStart;
        ASSERT_TRUE(card.create(m_image, ImageSectors));
        fillAroundTheToolsSectors();
    }

    // The programs of the fixture's schedule.
    void makePrograms()
    {
        ASSERT_TRUE(m_dir.isValid());
        const TestProgram alpha = oneRgbPort(4, counting(36, 1)); // 3 frames: 36 bytes, one sector
        m_alpha = alpha.save(m_dir.filePath("alpha.rgb"));
        m_alphaFrames = alpha.frames;

        TestProgram compressed = alpha;
        compressed.magic = "RZIP";
        m_compressed = compressed.save(m_dir.filePath("beta.rgb"));

        const TestProgram longer = oneRgbPort(100, counting(1500, 3)); // 5 frames: 1500 bytes, three sectors
        m_longer = longer.save(m_dir.filePath("longname_program.rgb"));
        m_longerFrames = longer.frames;
    }

    // Random bytes over the sectors around the tool's, so a stray write shows.
    void fillAroundTheToolsSectors() { fillWithNoise(m_image, 19900, ImageSectors); }

    static void fillWithNoise(const QString& image, std::uint64_t from, std::uint64_t to)
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Not cleared first: the generator fills it whole.
        const std::size_t words = (to - from) * 512 / sizeof(quint32);
        const std::unique_ptr<quint32[]> noise(new quint32[words]);
        QRandomGenerator::global()->fillRange(noise.get(), words);
        ASSERT_TRUE(file.seek(qint64(from) * 512));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(noise.get()), qint64(words * sizeof(quint32))),
                  qint64((to - from) * 512));
    }

    static std::vector<TaskRecord> tasks(const std::vector<std::pair<QString, int>>& pathsAndWeekdays)
    {
        std::vector<TaskRecord> out;
        for (const auto& [path, weekday] : pathsAndWeekdays) {
            TaskRecord t;
            t.index = int(out.size());
            t.path = path;
            t.weekday = std::uint8_t(weekday);
            t.start = QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0));
            t.end = QDateTime(QDate(2026, 5, 31), QTime(22, 30, 0));
            out.push_back(t);
        }
        return out;
    }

    WriteRunResult runOn(BlockDevice& device, std::vector<TaskRecord> list,
                         WriteRun::Source source = WriteRun::Source::Schedule)
    {
        WriteRun::Options options;
        options.source = source;
        options.startChannel = 5;
        return WriteRun(device, std::move(list), options).run();
    }

    WriteRunResult runOnImage(std::vector<TaskRecord> list,
                              WriteRun::Source source = WriteRun::Source::Schedule)
    {
        QString error;
        auto device = FileBlockDevice::open(m_image, FileBlockDevice::Kind::Image, &error);
        EXPECT_TRUE(device) << error.toStdString();
        return device ? runOn(*device, std::move(list), source) : WriteRunResult();
    }

    // The schedule of the fixture: a plain program, a compressed one, and a longer
    // program by weekday (Monday and Friday).
    std::vector<TaskRecord> mixedSchedule() const
    {
        return tasks({{m_alpha, 0}, {m_compressed, 0}, {m_longer, 1}, {m_longer, 5}});
    }

    void expectMixedScheduleOnCard(const QByteArray& before, const QByteArray& after)
    {
        EXPECT_TRUE(sameBytes(sectors(after, 19989, 1), QByteArray(512, '\0'))) << "zero sector";
        const QByteArray header = sectors(after, 20000, 8);
        EXPECT_EQ(uchar(header[15]), 5) << "start channel";
        EXPECT_TRUE(sameBytes(header.mid(20, 6), bytes({0x00, 0x04, 0x00, 0x00, 0x00, 0x9A}))); // N = 4
        const auto entry = [&](int i) { return header.mid(26 + 32 * i, 32); };
        // Entry addresses and lengths: alpha at 20017, the compressed program records no data,
        // then two areas of the longer program at 20018 and 20021.
        EXPECT_TRUE(sameBytes(entry(0).mid(14, 16), bytes({0x00, 0x9C, 0x62, 0x00, 0x00, 0x00, 0x00, 0x24,
                                                           'a', 'l', 'p', 'h', 'a', ' ', ' ', ' '})));
        EXPECT_TRUE(sameBytes(entry(1).mid(14, 16), bytes({0x00, 0x9C, 0x64, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
        EXPECT_TRUE(sameBytes(entry(2).mid(14, 16), bytes({0x00, 0x9C, 0x64, 0x00, 0x00, 0x00, 0x05, 0xDC,
                                                           'l', 'o', 'n', 'g', 'n', 'a', 'm', 'e'})));
        EXPECT_TRUE(sameBytes(entry(3).mid(14, 8), bytes({0x00, 0x9C, 0x6A, 0x00, 0x00, 0x00, 0x05, 0xDC})));
        EXPECT_EQ(int(entry(2)[5]), 1) << "Monday";
        EXPECT_EQ(int(entry(3)[5]), 5) << "Friday";
        EXPECT_TRUE(sameBytes(header.mid(26 + 4 * 32), QByteArray(4096 - 26 - 4 * 32, '\xFF')));

        QByteArray identity;
        for (int i = 0; i < 256; ++i)
            identity.append(bytes({0, i}));
        EXPECT_TRUE(sameBytes(sectors(after, 20008, 1), identity)) << "gamma sector";
        const QByteArray head = sectors(after, 20009, 8);
        EXPECT_TRUE(sameBytes(
            head.left(19), bytes({0, 0, 0, 12, 0, 1, 0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFF, 6, 8, 0, 0x33, 0})))
            << "program head";

        EXPECT_TRUE(sameBytes(sectors(after, 20017, 1), m_alphaFrames + QByteArray(512 - 36, '\0')));
        const QByteArray longerArea = m_longerFrames + QByteArray(3 * 512 - 1500, '\0');
        EXPECT_TRUE(sameBytes(sectors(after, 20018, 3), longerArea));
        EXPECT_TRUE(sameBytes(sectors(after, 20021, 3), longerArea));

        const std::vector<Range> touched{{19989, 1}, {20000, 17}, {20017, 7}};
        EXPECT_EQ(hashOfTheRest(after, touched), hashOfTheRest(before, touched)) << "no other byte changed";
    }

    QTemporaryDir m_dir;
    QString m_image;
    QString m_alpha, m_compressed, m_longer;
    QByteArray m_alphaFrames, m_longerFrames;
};

bool hasMessage(const WriteRunResult& result, const QString& text)
{
    for (const RunMessage& m : result.messages) {
        if (m.text == text)
            return true;
    }
    return false;
}

} // namespace

TEST_F(WriteRunTest, WritesHeaderAndDataAtTheirSectorsAndNothingElse)
{
    const QByteArray before = readImage(m_image);
    const WriteRunResult result = runOnImage(mixedSchedule());
    EXPECT_TRUE(result.completed);
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(result.messages.back().text, QStringLiteral("完成!"));
    EXPECT_EQ(result.messages.size(), 2u) << "the compressed program is reported";
    expectMixedScheduleOnCard(before, readImage(m_image));
}

TEST_F(WriteRunTest, EmptyListWritesOnlyTheHeader)
{
    const QByteArray before = readImage(m_image);
    const WriteRunResult result = runOnImage({});
    EXPECT_TRUE(result.completed);
    const QByteArray after = readImage(m_image);
    EXPECT_TRUE(sameBytes(sectors(after, 20000, 1).mid(20, 6), bytes({0, 0, 0, 0, 0, 0x1A})));
    EXPECT_TRUE(sameBytes(sectors(after, 20008, 9), QByteArray(9 * 512, '\xFF')))
        << "no gamma, no program head";
    EXPECT_TRUE(sameBytes(sectors(after, 19989, 1), QByteArray(512, '\0')));
    const std::vector<Range> touched{{19989, 1}, {20000, 17}};
    EXPECT_EQ(hashOfTheRest(after, touched), hashOfTheRest(before, touched));
}

TEST_F(WriteRunTest, QuickListEntries)
{
    const WriteRunResult result =
        runOnImage(WriteRun::quickListTasks({m_alpha}, QDateTime(QDate(2026, 7, 4), QTime(23, 59, 59))),
                   WriteRun::Source::QuickList);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.messages.back().text, QStringLiteral("完成"));
    const QByteArray header = sectors(readImage(m_image), 20000, 1);
    EXPECT_EQ(uchar(header[15]), 0xFF) << "no mains synchronisation from the quick list";
    EXPECT_TRUE(sameBytes(header.mid(26, 14), bytes({
                                                  0x01, 0x00, 0x00,             // number, chip, flags
                                                  0x07, 0x04, 0x00,             // start month, day, by date
                                                  0x23, 0x59, 0x59,             // start time
                                                  0x07, 0x05, 0x00, 0x00, 0x00, // one second later
                                              })));
}

TEST_F(WriteRunTest, RefusedRunsLeaveTheCardUntouched)
{
    TestProgram noPorts;
    noPorts.dots = 1;
    const QString invalid = noPorts.save(m_dir.filePath("invalid.rgb"));
    TestProgram huge = oneRgbPort(1, QByteArray(3 * 100000, '\1')); // more data than the card holds
    huge.lamps = {lamp(std::vector<std::uint8_t>(64, 1))};          // 64 output bytes per 3 source bytes
    const QString tooLarge = huge.save(m_dir.filePath("huge.rgb"));
    // A small file whose one port wires 65535 dots of 64 output bytes each into frames of
    // one dot: converted as declared it would ask for far more than the file holds.
    TestProgram overWired = oneRgbPort(1, QByteArray(60, '\1'));
    overWired.portDots = {65535};
    overWired.lamps = {lamp(std::vector<std::uint8_t>(64, 1))};
    const QString inflated = overWired.save(m_dir.filePath("inflated.rgb"));
    std::vector<TaskRecord> tooMany = tasks({});
    for (int i = 0; i < 128; ++i)
        tooMany.push_back(tasks({{m_alpha, 0}}).front());

    const QString fifo = m_dir.filePath("fifo.rgb");
    ASSERT_TRUE(makeFifo(fifo));
    const QString gone = m_dir.filePath("gone.rgb");
    // An unusable program is said with the system's text, then the file and, where it could
    // not be opened, why.
    const auto invalidProgram = [](const QString& detail) {
        return QStringLiteral("不是有效档案 \n") + detail;
    };
    const struct
    {
        const char* what;
        std::vector<TaskRecord> list;
        QString message;
    } cases[] = {
        {"program without ports", tasks({{m_alpha, 0}, {invalid, 0}}), invalidProgram(invalid)},
        {"missing program after a good one", tasks({{m_alpha, 0}, {gone, 0}}),
         invalidProgram(gone + QStringLiteral(" does not exist"))},
        {"a folder named as program", tasks({{m_alpha, 0}, {m_dir.path(), 0}}),
         invalidProgram(m_dir.path() + QStringLiteral(" is not a regular file (it is a folder)"))},
        {"a FIFO named as program, never waited for", tasks({{m_alpha, 0}, {fifo, 0}}),
         invalidProgram(fifo + QStringLiteral(" is not a regular file (it is a FIFO)"))},
        {"a device named as program", tasks({{m_alpha, 0}, {QStringLiteral("/dev/zero"), 0}}),
         invalidProgram(QStringLiteral("/dev/zero is not a regular file (it is a device)"))},
        {"program wiring more dots than its frames hold", tasks({{inflated, 0}}), invalidProgram(inflated)},
        {"more entries than the header holds", tooMany, QString()},
        {"program larger than the card", tasks({{tooLarge, 0}}), QStringLiteral("存储卡容量不足，无法写入")},
    };
    // The image as each case finds it, and as it leaves it.
    QByteArray before;
    QByteArray after;
    ASSERT_TRUE(readImageInto(m_image, before));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRunResult result;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] { result = runOnImage(c.list); }))
            << "blocked";
        EXPECT_FALSE(result.completed);
        ASSERT_EQ(result.messages.size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.messages[0].text, c.message);
        }
        ASSERT_TRUE(readImageInto(m_image, after));
        const bool untouched = after == before;
        EXPECT_TRUE(untouched);
        if (!untouched)
            before.swap(after); // the next case starts from the image as this one left it
    }
}

TEST_F(WriteRunTest, RefusedLayoutsLeaveTheImageUntouched)
{
    const struct
    {
        const char* what;
        TestCardImage card;
    } cases[] = {
        {"FAT16 volume",
         [] {
             TestCardImage c;
             c.fat32 = false;
             return c;
         }()},
        {"boot sector disagrees with the partition table",
         [] {
             TestCardImage c;
             c.hiddenSectors = 2048;
             return c;
         }()},
        {"volume starts past the zero sector",
         [] {
             TestCardImage c;
             c.volumeStart = 20480;
             return c;
         }()},
    };
    QByteArray before;
    QByteArray after;
    for (const auto& c : cases) {
        ASSERT_TRUE(c.card.create(m_image, ImageSectors));
        fillAroundTheToolsSectors();
        ASSERT_TRUE(readImageInto(m_image, before));
        const WriteRunResult result = runOnImage(mixedSchedule());
        EXPECT_FALSE(result.completed) << c.what;
        EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!"))) << c.what;
        ASSERT_TRUE(readImageInto(m_image, after));
        EXPECT_TRUE(after == before) << c.what;
    }
}

// A failed write says that writing failed, what and where; never that the partition is
// missing, never that the run is done. So does a write that the card reports done but does not
// keep, once it is read back. Either way the card is left with no task table: the old one was
// cleared before any data, the new one is written only once all else reads back as written.
TEST_F(WriteRunTest, FailedWriteIsNeverReportedAsDone)
{
    // Writes, each followed by the zero sector: 0 the cleared header sectors; 2, 4, 6 the data
    // of the plain program and of the longer one on Monday and Friday; 8 gamma; 10 program
    // head; 12 the header but its first sector; 14 the header's first sector.
    const struct
    {
        int failing;
        int lost;
        const char* said;
    } cases[] = {
        {0, -1, "写入存储卡失败：任务表"},
        {2, -1, "写入存储卡失败：节目数据 alpha.rgb"},
        {6, -1, "写入存储卡失败：节目数据 longname_program.rgb"},
        {8, -1, "写入存储卡失败：Gamma 表"},
        {10, -1, "写入存储卡失败：节目头"},
        {12, -1, "写入存储卡失败：任务表"},
        {14, -1, "写入存储卡失败：任务表"},
        {-1, 2, "存储卡校验失败：节目数据 alpha.rgb"},
        {-1, 4, "存储卡校验失败：节目数据 longname_program.rgb"},
        {-1, 8, "存储卡校验失败：Gamma 表"},
        {-1, 10, "存储卡校验失败：节目头"},
        {-1, 14, "存储卡校验失败：任务表"},
    };
    // What an earlier run left: a task table, marker first.
    const QByteArray oldTable = QByteArray("VORTAN LED SYST") + QByteArray(4096 - 15, '\x11');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        RecordingBlockDevice device(ImageSectors * 512);
        TestCardImage card;
        device.put(0, card.masterBootRecord(ImageSectors));
        device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(ImageSectors));
        device.put(20000u * 512, oldTable);
        device.failWrites = {c.failing};
        device.loseWrites = {c.lost};
        const WriteRunResult result = runOn(device, mixedSchedule());
        EXPECT_FALSE(result.completed);
        EXPECT_FALSE(hasMessage(result, QStringLiteral("所选磁盘分区不存在")));
        ASSERT_FALSE(result.messages.empty());
        const QString said = result.messages.back().text;
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("扇区"))) << said.toStdString();
        EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!")));
        if (c.failing == 0) {
            EXPECT_TRUE(device.bytesAt(20000u * 512, 4096) == oldTable)
                << "nothing written: the old table still names its data";
        } else {
            EXPECT_TRUE(sameBytes(device.bytesAt(20000u * 512, 512), QByteArray(512, '\xFF')))
                << "no task table";
        }
        EXPECT_EQ(device.writes.back().offset, 19989u * 512) << "the zero sector last";
        EXPECT_EQ(device.writesAtLastFlush, device.writes.size()) << "and flushed";
    }
}

// Each stage is flushed before the next relies on it; the last flush comes after the last
// write, and a failed flush fails the run before anything depends on it.
TEST_F(WriteRunTest, FlushesDecideSuccess)
{
    for (const bool failFlush : {false, true}) {
        RecordingBlockDevice device(ImageSectors * 512);
        TestCardImage card;
        device.put(0, card.masterBootRecord(ImageSectors));
        device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(ImageSectors));
        device.failFlush = failFlush;
        const WriteRunResult result = runOn(device, mixedSchedule());
        EXPECT_EQ(device.writesAtLastFlush, device.writes.size()) << "failing flush " << failFlush;
        EXPECT_EQ(result.completed, !failFlush);
        EXPECT_EQ(hasMessage(result, QStringLiteral("完成!")), !failFlush);
        if (failFlush) {
            EXPECT_EQ(device.writes.size(), 2u) << "no data before the old table's clearing is on the card";
            EXPECT_EQ(result.messages.back().text, QStringLiteral("写入存储卡失败：写回缓存的数据"));
        }
    }
}

TEST_F(WriteRunTest, AProgramLongerThanAChunkIsWrittenWholeAcrossTheChunksEdge)
{
    // 34200 frames of 1536 bytes, more than 50 MiB: chunks end inside frames.
    constexpr std::uint64_t Total = 130000;
    const int length = 3 * 512 * 34200;
    QByteArray frames(length, Qt::Uninitialized);
    char* const out = frames.data();
    // Every sector of a frame differs: byte i is (i / 512 * 31 + i) & 0xFF, the same again
    // every 256 sectors, so the first 256 are made byte by byte and copied on.
    constexpr int Repeat = 256 * 512;
    for (int i = 0; i < Repeat; ++i)
        out[i] = char((i / 512 * 31 + i) & 0xFF);
    for (int at = Repeat; at < length; at += Repeat)
        std::memcpy(out + at, out, std::size_t(std::min(Repeat, length - at)));
    const QString path = m_dir.filePath("long.rgb");
    oneRgbPort(512, frames).save(path);
    RecordingBlockDevice device(Total * 512);
    TestCardImage card;
    device.put(0, card.masterBootRecord(Total));
    device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(Total));
    const WriteRunResult result = runOn(device, tasks({{path, 0}}));
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(device.holds(20017u * 512, frames));
    const std::size_t padding = 512 - std::size_t(length) % 512;
    EXPECT_TRUE(device.holds(20017u * 512 + std::uint64_t(length), QByteArray(int(padding), '\0')));
}

// Frames of which the ports take only a part: only that part of each is read, the last lamp's
// bytes past its port (up to the next dot) included, and the card holds the frames converted whole.
TEST_F(WriteRunTest, FramesLargerThanTheirPortsTakeAreConvertedAsWhole)
{
    constexpr std::uint64_t Total = 60000;
    constexpr int Frames = 5000;
    TestProgram p;
    p.dots = 100;      // 300 bytes a frame
    p.portDots = {10}; // 30 of them wired, and 3 lamps of 4 dots read 36
    p.portTypes = {0};
    p.lamps = {lamp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})};
    p.frames = counting(300 * Frames, 5);
    const QString path = p.save(m_dir.filePath("wide.rgb"));
    RgbProgramLayout layout;
    ASSERT_EQ(RgbProgram::readLayout(path, layout), ProgramError::None);
    ASSERT_EQ(RgbProgram::outputBytesPerFrame(layout), 36u);
    QByteArray converted(36 * Frames, '\0');
    RgbProgram::convertFrames(layout, reinterpret_cast<const std::uint8_t*>(p.frames.constData()), Frames,
                              reinterpret_cast<std::uint8_t*>(converted.data()));

    RecordingBlockDevice device(Total * 512);
    TestCardImage card;
    device.put(0, card.masterBootRecord(Total));
    device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(Total));
    ASSERT_TRUE(runOn(device, tasks({{path, 0}})).completed);
    EXPECT_TRUE(device.bytesAt(20017u * 512, std::size_t(converted.size())) == converted);
}

// A program whose converted data spans several of the writer's chunks, with frames cut by
// the chunks' edges, and a conversion that changes every byte: a plain lamp type with its
// pins reordered, an unused pin and its balance and rate turned down, and one with a white
// channel. Its data on the card are the bytes of the whole program converted in one buffer.
class ManyChunksTest : public WriteRunTest
{
protected:
    // The program and its converted bytes are made once for the suite: both are large.
    static void SetUpTestSuite()
    {
        TestLamp plain = lamp({3, 1, 2, 0, 6, 5, 4}); // 2 dots a lamp, 7 output bytes
        plain.whiteRate = 50;
        plain.adjustRed = 80;
        TestLamp white = lamp({1, 2, 3, 4}); // red, green, blue, white of one dot
        white.useWhite = 1;
        white.adjustWhite = 90;
        TestProgram p;
        p.dots = 300;
        p.portDots = {200, 100};
        p.portTypes = {0, 1};
        p.lamps = {plain, white};
        p.frames = QByteArray(900 * Frames, Qt::Uninitialized); // 1100 output bytes a frame: 14,080,000 bytes
        // Byte i is i * 7 + i / 900, the same again every 256 frames: those are made byte by
        // byte and copied on.
        char* const frames = p.frames.data();
        constexpr int Repeat = 256 * 900;
        static_assert(Frames % 256 == 0, "whole repeats");
        for (int i = 0; i < Repeat; ++i)
            frames[i] = char(i * 7 + i / 900);
        for (int at = Repeat; at < p.frames.size(); at += Repeat)
            std::memcpy(frames + at, frames, Repeat);
        s_folder = std::make_unique<QTemporaryDir>();
        s_program = p.save(s_folder->filePath("many.rgb"));

        RgbProgramLayout layout;
        if (RgbProgram::readLayout(s_program, layout) != ProgramError::None ||
            RgbProgram::outputBytesPerFrame(layout) != 1100u)
            return;
        s_converted = QByteArray(int(DataSectors * 512), '\0');
        RgbProgram::convertFrames(layout, reinterpret_cast<const std::uint8_t*>(p.frames.constData()), Frames,
                                  reinterpret_cast<std::uint8_t*>(s_converted.data()));
    }

    static void TearDownTestSuite()
    {
        s_folder.reset();
        s_converted.clear();
    }

    // The fixture's programs, but not its image: these tests write to a card in memory, or to
    // an image of their own.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makePrograms());
        ASSERT_FALSE(s_converted.isEmpty()) << "the program was not made as planned";
        ASSERT_GT(DataSectors, 3 * CardWriter::ProducedChunkSectors);
        ASSERT_NE(DataSectors % CardWriter::ProducedChunkSectors, 0u);
        m_program = s_program;
        m_converted = s_converted;
        m_card.put(0, TestCardImage().masterBootRecord(CardSectors));
        m_card.put(std::uint64_t(VolumeStart) * 512, TestCardImage().bootSector(CardSectors));
    }

    static constexpr int Frames = 12800;
    static constexpr std::uint64_t DataSectors = 1100ull * Frames / 512; // 27500, no partial sector
    static constexpr std::uint64_t CardSectors = 60000;

    // Writes before the program's data: the cleared header sectors and the zero sector.
    static constexpr int FirstDataWrite = 2;
    // Writes after all data: gamma, program head, the header but its first sector, and that
    // sector, each followed by the zero sector.
    static constexpr int TableWrites = 8;

    // The card's tool sectors hold no task table, old or new.
    void expectNoTable() const
    {
        EXPECT_TRUE(sameBytes(m_card.bytesAt(20000u * 512, 17 * 512), QByteArray(17 * 512, '\xFF')));
    }

    static std::unique_ptr<QTemporaryDir> s_folder;
    static QString s_program;
    static QByteArray s_converted;

    RecordingBlockDevice m_card{CardSectors * 512};
    QString m_program;
    QByteArray m_converted;
};

std::unique_ptr<QTemporaryDir> ManyChunksTest::s_folder;
QString ManyChunksTest::s_program;
QByteArray ManyChunksTest::s_converted;

TEST_F(ManyChunksTest, DataIsTheWholeProgramConvertedInOneBuffer)
{
    const WriteRunResult result = runOn(m_card, tasks({{m_program, 0}}));
    ASSERT_TRUE(result.completed);
    const std::uint64_t chunks = DataSectors / CardWriter::ProducedChunkSectors + 1;
    EXPECT_EQ(m_card.writes.size(), std::size_t(FirstDataWrite) + chunks + 1 + TableWrites);
    EXPECT_TRUE(m_card.holds(20017u * 512, m_converted));
    // The old table cleared first; the header's first sector, with its marker, written last
    // and alone, before the zero sector.
    ASSERT_GE(m_card.writes.size(), 2u);
    EXPECT_EQ(m_card.writes.front().offset, 20000u * 512);
    EXPECT_EQ(m_card.writes.front().length, 17u * 512);
    EXPECT_EQ(m_card.writes[m_card.writes.size() - 2].offset, 20000u * 512);
    EXPECT_EQ(m_card.writes[m_card.writes.size() - 2].length, 512u);
}

// A write that fails in the middle of a program's data is reported with where it was, no
// later chunk, no later program and no task table is written, and the zero sector is cleared
// after it.
TEST_F(ManyChunksTest, AWriteFailingInTheMiddleIsReportedAndStops)
{
    m_card.failWrites = {FirstDataWrite + 1};
    const WriteRunResult result = runOn(m_card, tasks({{m_program, 0}, {m_alpha, 0}}));
    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!")));
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(result.messages.back().text,
              QStringLiteral("写入存储卡失败：节目数据 many.rgb（卷内第 11825 扇区起 27500 个扇区）"));
    ASSERT_EQ(m_card.writes.size(), std::size_t(FirstDataWrite) + 3);
    EXPECT_EQ(m_card.writes.back().offset, 19989u * 512) << "only the zero sector after the failed write";
    EXPECT_EQ(m_card.writesAtLastFlush, m_card.writes.size());
    expectNoTable();
}

TEST_F(ManyChunksTest, ACancelEndsTheRunAndSaysWhatTheCardHolds)
{
    // Set during the second chunk of the first program's data.
    std::atomic<bool> cancel{false};
    m_card.onWrite = [&cancel](int index, std::uint64_t, std::size_t) {
        if (index == FirstDataWrite + 1)
            cancel = true;
    };
    WriteRun::Options options;
    options.cancel = &cancel;
    WriteRunResult result = WriteRun(m_card, tasks({{m_program, 0}, {m_alpha, 0}}), options).run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.completed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages.back().text, QStringLiteral("写卡已取消，存储卡上的任务表已清除"));
    ASSERT_EQ(m_card.writes.size(), std::size_t(FirstDataWrite) + 3);
    EXPECT_EQ(m_card.writes.back().offset, 19989u * 512) << "the zero sector cleared after the last chunk";
    EXPECT_EQ(m_card.writesAtLastFlush, m_card.writes.size());
    expectNoTable();

    // Cancelled before the run: the card is not written at all.
    RecordingBlockDevice untouched(CardSectors * 512);
    untouched.put(0, TestCardImage().masterBootRecord(CardSectors));
    untouched.put(std::uint64_t(VolumeStart) * 512, TestCardImage().bootSector(CardSectors));
    result = WriteRun(untouched, tasks({{m_program, 0}}), options).run();
    EXPECT_TRUE(result.cancelled);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages.back().text, QStringLiteral("写卡已取消，存储卡未改动"));
    EXPECT_TRUE(untouched.writes.empty());
}

namespace {

// What becomes of a write to a card image with a seam.
enum class Seam
{
    Write,
    Refuse, // fails, as on a full card
    Lose,   // is reported done and not kept, as on a card that claims more than it holds
};

// A card image whose writes run `beforeWrite` first, with the write's index and byte offset,
// on the writing thread: a seam between the chunks of a run, which also decides what becomes
// of the write. Records where each write went.
class ImageWithASeam final : public ForwardingBlockDevice
{
public:
    ImageWithASeam(std::unique_ptr<FileBlockDevice> image,
                   std::function<Seam(int, std::uint64_t)> beforeWrite)
        : ForwardingBlockDevice(std::move(image)), m_beforeWrite(std::move(beforeWrite))
    {
    }

    bool write(std::uint64_t offset, const char* data, std::size_t length) override
    {
        const Seam seam = m_beforeWrite(int(writes.size()), offset);
        writes.push_back(offset);
        switch (seam) {
        case Seam::Write:
            break;
        case Seam::Refuse:
            m_refused = true;
            return false;
        case Seam::Lose:
            return true;
        }
        return ForwardingBlockDevice::write(offset, data, length);
    }
    QString errorString() const override
    {
        return m_refused ? QStringLiteral("No space left on device") : ForwardingBlockDevice::errorString();
    }

    std::vector<std::uint64_t> writes; // byte offsets, in order

private:
    std::function<Seam(int, std::uint64_t)> m_beforeWrite;
    bool m_refused = false;
};

} // namespace

// A program cut short while its data is written (a stick pulled out, the program exported again
// in its place) fails the run with its name and why, never a signal: no later chunk or program is
// written, and the zero sector is cleared as after a failed chunk.
TEST_F(ManyChunksTest, AProgramCutShortWhileItIsWrittenFailsTheRunAndTheZeroSectorIsCleared)
{
    const QString program = m_dir.filePath("shrinking.rgb");
    ASSERT_TRUE(QFile::copy(m_program, program));
    RgbProgramLayout layout;
    ASSERT_EQ(RgbProgram::readLayout(program, layout), ProgramError::None);
    const QString image = m_dir.filePath("large.img");
    TestCardImage card;
    card.volumeStart = VolumeStart;
    ASSERT_TRUE(card.create(image, CardSectors));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(19989 * 512));
        ASSERT_EQ(file.write(QByteArray(512, '\xA5')), 512); // what the zero sector held before
    }

    // While the first chunk of its data is written, the program keeps only its first 1000
    // frames, all within that chunk.
    const qint64 kept = qint64(layout.frameOffset + 1000 * layout.frameBytes());
    QString error;
    ImageWithASeam device(FileBlockDevice::open(image, FileBlockDevice::Kind::Image, &error),
                          [&](int index, std::uint64_t) {
                              if (index == FirstDataWrite) {
                                  EXPECT_TRUE(QFile::resize(program, kept));
                              }
                              return Seam::Write;
                          });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const WriteRunResult result = runOn(device, tasks({{program, 0}, {m_alpha, 0}}));

    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!")));
    ASSERT_FALSE(result.messages.empty());
    const RunMessage& said = result.messages.back();
    const QString cutShort = QStringLiteral("不是有效档案 \n") + program +
                             QStringLiteral(" was cut short while the card was written: its frame ");
    EXPECT_TRUE(said.text.startsWith(cutShort)) << said.text.toStdString();
    EXPECT_TRUE(said.text.endsWith(QStringLiteral(" of 12800 is no longer there")))
        << said.text.toStdString();
    EXPECT_EQ(said.icon, RunMessage::Icon::Error);

    // One or two chunks (the second was being made when the program shrank), then the zero
    // sector; nothing of the second program.
    ASSERT_GE(device.writes.size(), std::size_t(FirstDataWrite) + 2);
    EXPECT_LE(device.writes.size(), std::size_t(FirstDataWrite) + 3);
    EXPECT_EQ(device.writes.back(), 19989u * 512) << "the zero sector last";
    const QByteArray after = readImage(image);
    EXPECT_TRUE(sameBytes(sectors(after, 19989, 1), QByteArray(512, '\0'))) << "zero sector";
    EXPECT_TRUE(sameLargeBytes(sectors(after, 20017, CardWriter::ProducedChunkSectors),
                               m_converted.left(int(CardWriter::ProducedChunkSectors * 512))))
        << "the first chunk, made before the program shrank";
}

// A run onto a card that holds a whole task table from an earlier run, stopped in each way a
// write can stop: cancelled (as a close by signal does), its program cut short while it is
// written, a full card that refuses writes past its real end, and a card that claims more than
// it keeps (writes past its real end are said to be done and are lost). The card then names no
// program, neither the earlier ones (their data is partly overwritten) nor the new ones; its
// zero sector is cleared, and no sector outside the tool's own (the FAT volume's) has changed.
TEST_F(ManyChunksTest, ARunThatStopsLeavesNoTableAndTheVolumeAsItWas)
{
    enum class Stop
    {
        Cancel,
        CancelBeforeReadBack,
        CutShort,
        Full,
        KeepsLess,
    };
    const struct
    {
        const char* what;
        Stop stop;
        const char* said;
    } cases[] = {
        {"cancelled during its second chunk", Stop::Cancel, "写卡已取消，存储卡上的任务表已清除"},
        {"cancelled during its last chunk, before it is read back", Stop::CancelBeforeReadBack,
         "写卡已取消，存储卡上的任务表已清除"},
        {"program cut short during its first chunk", Stop::CutShort, "不是有效档案 \n"},
        {"card full after two chunks", Stop::Full, "写入存储卡失败：节目数据 stopped.rgb"},
        {"card keeps two chunks", Stop::KeepsLess, "存储卡校验失败：节目数据 stopped.rgb"},
    };
    const QString image = m_dir.filePath("stops.img");
    const QString program = m_dir.filePath("stopped.rgb");
    RgbProgramLayout layout;
    ASSERT_EQ(RgbProgram::readLayout(m_program, layout), ProgramError::None);
    const std::uint64_t realEnd = (20017 + 2 * CardWriter::ProducedChunkSectors) * 512;

    // The card every case starts from, made once and copied for each: noise from below the
    // zero sector to the card's end, then the earlier run's table.
    const QString earlierCard = m_dir.filePath("earlier.img");
    {
        TestCardImage card;
        card.volumeStart = VolumeStart;
        ASSERT_TRUE(card.create(earlierCard, CardSectors));
        fillWithNoise(earlierCard, 19900, CardSectors);
        QString error;
        const auto earlier = FileBlockDevice::open(earlierCard, FileBlockDevice::Kind::Image, &error);
        ASSERT_TRUE(earlier) << error.toStdString();
        ASSERT_TRUE(runOn(*earlier, tasks({{m_alpha, 0}})).completed);
    }
    QByteArray before;
    ASSERT_TRUE(readImageInto(earlierCard, before));
    ASSERT_EQ(sectors(before, 20000, 1).left(15), QByteArray("VORTAN LED SYST")) << "the earlier table";
    QByteArray after;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(image);
        ASSERT_TRUE(QFile::copy(earlierCard, image));
        QFile::remove(program);
        ASSERT_TRUE(QFile::copy(m_program, program));
        QString error;

        std::atomic<bool> cancel{false};
        ImageWithASeam device(FileBlockDevice::open(image, FileBlockDevice::Kind::Image, &error),
                              [&](int index, std::uint64_t offset) {
                                  if ((c.stop == Stop::Cancel && index == FirstDataWrite + 1) ||
                                      (c.stop == Stop::CancelBeforeReadBack && index == FirstDataWrite + 3))
                                      cancel = true;
                                  if (c.stop == Stop::CutShort && index == FirstDataWrite) {
                                      EXPECT_TRUE(QFile::resize(
                                          program, qint64(layout.frameOffset + 1000 * layout.frameBytes())));
                                  }
                                  if (offset < realEnd)
                                      return Seam::Write;
                                  return c.stop == Stop::Full        ? Seam::Refuse
                                         : c.stop == Stop::KeepsLess ? Seam::Lose
                                                                     : Seam::Write;
                              });
        WriteRun::Options options;
        options.cancel = &cancel;
        const WriteRunResult result = WriteRun(device, tasks({{program, 0}, {m_alpha, 0}}), options).run();

        EXPECT_FALSE(result.completed);
        ASSERT_FALSE(result.messages.empty());
        EXPECT_TRUE(result.messages.back().text.startsWith(QString::fromUtf8(c.said)))
            << result.messages.back().text.toStdString();
        ASSERT_TRUE(readImageInto(image, after));
        EXPECT_TRUE(sameBytes(sectors(after, 20000, 17), QByteArray(17 * 512, '\xFF'))) << "no task table";
        EXPECT_TRUE(sameBytes(sectors(after, 19989, 1), QByteArray(512, '\0'))) << "zero sector";
        if (c.stop == Stop::CancelBeforeReadBack) {
            EXPECT_TRUE(sameBytes(sectors(after, 20017 + DataSectors - 1, 1), m_converted.right(512)))
                << "all data was written";
        }
        const std::vector<Range> tools{{19989, 1}, {20000, 17}, {20017, DataSectors + 1}};
        EXPECT_EQ(firstChangedOutside(before, after, tools), -1) << "the first sector that changed";
    }
}

TEST_F(WriteRunTest, TargetsOpenOnlyAsTheirKindAndSayWhyNot)
{
    const QString link = m_dir.filePath("link.img");
    ASSERT_TRUE(QFile::link(m_image, link));
    const QString fifo = m_dir.filePath("fifo.img");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_TRUE(FileBlockDevice::open(m_image, FileBlockDevice::Kind::Image));
    EXPECT_TRUE(FileBlockDevice::open(link, FileBlockDevice::Kind::Image))
        << "an image link the operator chose";
    const struct
    {
        const char* what;
        QString path;
        FileBlockDevice::Kind kind;
        QString reason;
    } refused[] = {
        {"image as device", m_image, FileBlockDevice::Kind::Device, QStringLiteral("不是磁盘设备")},
        {"image as removable disk", m_image, FileBlockDevice::Kind::RemovableDisk,
         QStringLiteral("不是磁盘设备")},
        {"link in a device's place", link, FileBlockDevice::Kind::RemovableDisk,
         QStringLiteral("是符号链接，不是磁盘设备")},
        {"device node as image", QStringLiteral("/dev/null"), FileBlockDevice::Kind::Image,
         QStringLiteral("不是映像文件")},
        {"character device as disk", QStringLiteral("/dev/null"), FileBlockDevice::Kind::Device,
         QStringLiteral("不是磁盘设备")},
        {"FIFO as image, without waiting for a writer", fifo, FileBlockDevice::Kind::Image,
         QStringLiteral("不是映像文件")},
        {"folder as image", m_dir.path(), FileBlockDevice::Kind::Image, QString()},
        {"missing image", m_dir.filePath("none.img"), FileBlockDevice::Kind::Image, QString()},
    };
    for (const auto& c : refused) {
        QString reason;
        EXPECT_FALSE(FileBlockDevice::open(c.path, c.kind, &reason)) << c.what;
        EXPECT_FALSE(reason.isEmpty()) << c.what;
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(reason, c.reason) << c.what;
        }
    }
}

TEST_F(WriteRunTest, RemovableDisksByDeviceNumber)
{
    // The kernel's folders by number: a removable disk, its partition, a fixed disk.
    const auto put = [this](const QString& file, const QByteArray& text) {
        QDir().mkpath(QFileInfo(m_dir.filePath(file)).path());
        QFile f(m_dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put("block/8:16/removable", "1\n");
    put("block/8:17/partition", "1\n");
    put("block/8:0/removable", "0\n");
    const QString sys = m_dir.filePath("block");
    EXPECT_TRUE(isRemovableDisk(8, 16, sys));
    EXPECT_FALSE(isRemovableDisk(8, 17, sys)) << "a partition is never written as a card";
    EXPECT_FALSE(isRemovableDisk(8, 0, sys));
    EXPECT_FALSE(isRemovableDisk(9, 0, sys)) << "unknown device";
}

TEST_F(WriteRunTest, UnreadableCardIsReported)
{
    RecordingBlockDevice empty(0);
    const WriteRunResult result = runOn(empty, mixedSchedule());
    EXPECT_FALSE(result.completed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, QStringLiteral("所选分区不存在!"));
    EXPECT_TRUE(empty.writes.empty());
}

// The same run on a real block device: a loop device over the image. Needs root.
TEST_F(WriteRunTest, LoopDevice)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    QProcess attach;
    attach.start(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), m_image});
    if (!attach.waitForFinished(30000) || attach.exitStatus() != QProcess::NormalExit ||
        attach.exitCode() != 0)
        GTEST_SKIP() << "cannot make a loop device: " << attach.readAllStandardError().toStdString();
    const QString loop = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
    struct Detach
    {
        QString device;
        ~Detach() { QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("--detach"), device}); }
    } detach{loop};

    QString reason;
    EXPECT_FALSE(FileBlockDevice::open(loop, FileBlockDevice::Kind::RemovableDisk, &reason))
        << "the system reports loop devices fixed";
    EXPECT_EQ(reason, QStringLiteral("不是可移动磁盘"));

    const QByteArray before = readImage(m_image);
    QString error;
    auto device = FileBlockDevice::open(loop, FileBlockDevice::Kind::Device, &error);
    ASSERT_TRUE(device) << error.toStdString();
    EXPECT_TRUE(device->isBlockDevice());
    EXPECT_EQ(device->size(), ImageSectors * 512);
    const WriteRunResult result = runOn(*device, mixedSchedule());
    device.reset();
    EXPECT_TRUE(result.completed);
    expectMixedScheduleOnCard(before, readImage(m_image));
}
