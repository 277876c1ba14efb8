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
        ASSERT_TRUE(m_dir.isValid());
        m_image = m_dir.filePath("card.img");
        TestCardImage card;
        card.volumeStart = VolumeStart;
        ASSERT_TRUE(card.create(m_image, ImageSectors));
        fillAroundTheToolsSectors();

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
    void fillAroundTheToolsSectors()
    {
        QFile file(m_image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray noise(int((ImageSectors - 19900) * 512), '\0');
        for (char& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        file.seek(19900 * 512);
        file.write(noise);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = readImage(m_image);
        WriteRunResult result;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] { result = runOnImage(c.list); }))
            << "blocked";
        EXPECT_FALSE(result.completed);
        ASSERT_EQ(result.messages.size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.messages[0].text, c.message);
        }
        EXPECT_TRUE(readImage(m_image) == before);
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
    for (const auto& c : cases) {
        ASSERT_TRUE(c.card.create(m_image, ImageSectors));
        fillAroundTheToolsSectors();
        const QByteArray before = readImage(m_image);
        const WriteRunResult result = runOnImage(mixedSchedule());
        EXPECT_FALSE(result.completed) << c.what;
        EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!"))) << c.what;
        EXPECT_TRUE(readImage(m_image) == before) << c.what;
    }
}

// A failed write says that writing failed, what and where; never that the partition is
// missing, never that the run is done.
TEST_F(WriteRunTest, FailedWriteIsNeverReportedAsDone)
{
    // Writes: cleared sectors and zero sector, header and zero sector, gamma and zero sector,
    // program head and zero sector, then the programs' data.
    const struct
    {
        int failing;
        const char* part;
    } cases[] = {{0, "任务表"}, {2, "任务表"}, {4, "Gamma 表"}, {6, "节目头"}, {8, "节目数据 "}};
    for (const auto& c : cases) {
        const int failing = c.failing;
        RecordingBlockDevice device(ImageSectors * 512);
        TestCardImage card;
        device.put(0, card.masterBootRecord(ImageSectors));
        device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(ImageSectors));
        device.failWrites = {failing};
        const WriteRunResult result = runOn(device, mixedSchedule());
        EXPECT_FALSE(result.completed) << "write " << failing;
        EXPECT_FALSE(hasMessage(result, QStringLiteral("所选磁盘分区不存在"))) << "write " << failing;
        ASSERT_FALSE(result.messages.empty());
        const QString said = result.messages.back().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("写入存储卡失败：") + QString::fromUtf8(c.part)))
            << failing << " " << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("扇区"))) << said.toStdString();
        EXPECT_FALSE(hasMessage(result, QStringLiteral("完成!"))) << "write " << failing;
    }
}

TEST_F(WriteRunTest, OneFlushAfterTheLastWriteDecidesSuccess)
{
    for (const bool failFlush : {false, true}) {
        RecordingBlockDevice device(ImageSectors * 512);
        TestCardImage card;
        device.put(0, card.masterBootRecord(ImageSectors));
        device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(ImageSectors));
        device.failFlush = failFlush;
        const WriteRunResult result = runOn(device, mixedSchedule());
        EXPECT_EQ(device.flushes, 1) << "failing flush " << failFlush;
        EXPECT_EQ(device.writesAtLastFlush, device.writes.size()) << "failing flush " << failFlush;
        EXPECT_EQ(result.completed, !failFlush);
        EXPECT_EQ(hasMessage(result, QStringLiteral("完成!")), !failFlush);
    }
}

TEST_F(WriteRunTest, AProgramLongerThanAChunkIsWrittenWholeAcrossTheChunksEdge)
{
    // 34200 frames of 1536 bytes, more than 50 MiB: chunks end inside frames.
    constexpr std::uint64_t Total = 130000;
    const int length = 3 * 512 * 34200;
    QByteArray frames(length, '\0');
    for (int i = 0; i < length; ++i)
        frames[i] = char((i / 512 * 31 + i) & 0xFF); // every sector of a frame differs
    const QString path = m_dir.filePath("long.rgb");
    oneRgbPort(512, frames).save(path);
    RecordingBlockDevice device(Total * 512);
    TestCardImage card;
    device.put(0, card.masterBootRecord(Total));
    device.put(std::uint64_t(VolumeStart) * 512, card.bootSector(Total));
    const WriteRunResult result = runOn(device, tasks({{path, 0}}));
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(device.bytesAt(20017u * 512, std::size_t(length)) == frames);
    const std::size_t padding = 512 - std::size_t(length) % 512;
    EXPECT_TRUE(device.bytesAt(20017u * 512 + std::uint64_t(length), padding) ==
                QByteArray(int(padding), '\0'));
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
        p.frames = QByteArray(900 * Frames, '\0'); // 1100 output bytes a frame: 14,080,000 bytes
        char* frames = p.frames.data();
        for (int i = 0; i < p.frames.size(); ++i)
            frames[i] = char(i * 7 + i / 900);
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

    void SetUp() override
    {
        WriteRunTest::SetUp();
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

    // Writes before the program's data: cleared sectors, header, gamma, program head, each
    // followed by the zero sector.
    static constexpr int FirstDataWrite = 8;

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
    EXPECT_EQ(m_card.writes.size(), std::size_t(FirstDataWrite) + chunks + 1);
    EXPECT_TRUE(m_card.bytesAt(20017u * 512, std::size_t(m_converted.size())) == m_converted);
}

// A write that fails in the middle of a program's data is reported with where it was, no
// later chunk and no later program is written, and the zero sector is cleared after it.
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
    EXPECT_EQ(m_card.flushes, 1);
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
    EXPECT_EQ(result.messages.back().text, QStringLiteral("写卡已取消，存储卡上的节目不完整"));
    ASSERT_EQ(m_card.writes.size(), std::size_t(FirstDataWrite) + 3);
    EXPECT_EQ(m_card.writes.back().offset, 19989u * 512) << "the zero sector cleared after the last chunk";
    EXPECT_EQ(m_card.flushes, 1);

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

// A card image whose writes run `beforeWrite` first, with the write's index, on the writing
// thread: a seam between the chunks of a run. Records where each write went.
class ImageWithASeam final : public BlockDevice
{
public:
    ImageWithASeam(std::unique_ptr<FileBlockDevice> image, std::function<void(int)> beforeWrite)
        : m_image(std::move(image)), m_beforeWrite(std::move(beforeWrite))
    {
    }

    std::uint64_t size() const override { return m_image->size(); }
    bool read(std::uint64_t offset, char* data, std::size_t length) override
    {
        return m_image->read(offset, data, length);
    }
    bool write(std::uint64_t offset, const char* data, std::size_t length) override
    {
        m_beforeWrite(int(writes.size()));
        writes.push_back(offset);
        return m_image->write(offset, data, length);
    }
    bool flush() override { return m_image->flush(); }
    void startFlush(std::uint64_t offset, std::size_t length) override
    {
        m_image->startFlush(offset, length);
    }
    QString errorString() const override { return m_image->errorString(); }

    std::vector<std::uint64_t> writes; // byte offsets, in order

private:
    std::unique_ptr<FileBlockDevice> m_image;
    std::function<void(int)> m_beforeWrite;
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
    ImageWithASeam device(FileBlockDevice::open(image, FileBlockDevice::Kind::Image, &error), [&](int index) {
        if (index == FirstDataWrite) {
            ASSERT_TRUE(QFile::resize(program, kept));
        }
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
    EXPECT_TRUE(sameBytes(sectors(after, 20017, CardWriter::ProducedChunkSectors),
                          m_converted.left(int(CardWriter::ProducedChunkSectors * 512))))
        << "the first chunk, made before the program shrank";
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
