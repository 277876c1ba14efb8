// Writing a 64 MiB program onto a card image, each iteration timed in one run against the
// plain form of the same work on the same file (wall time: both wait for the disk; each opens
// and closes the file). "write" times the sector writer alone with the converted bytes in
// memory, against a plain write of them from warm memory to the same place and a data sync.
// "run" times the whole write run, which checks the card, clears its task table and syncs,
// reads the program and converts it while it writes, syncs, reads the data back from the disk
// to check it, then writes the table's other sectors, syncs and reads them back, and its first
// sector last, synced and read back; its baseline reads the program file whole and makes the
// same writes, syncs and read-backs of the converted bytes already in memory (Fixture::plainRun). Bounds
// stand next to the cases. A run fails when its writes did not happen: before each write of ours a few
// sectors spread over the data area are overwritten with a mark, and after it (before the plain write runs
// again) they must read back as the program's converted bytes. A run also fails when it did not read its data
// back from the card: the bytes it read from the data area are counted (ReadBackCount).
#include "CardLayout.h"
#include "CardVolume.h"
#include "CardWriter.h"
#include "FileBlockDevice.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "WriteRun.h"

#include "BenchTiming.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t Dots = 512;
constexpr std::uint32_t Frames = 43690; // 3 * 512 * 43690 bytes: just under 64 MiB
constexpr std::uint64_t DataBytes = 3ull * Dots * Frames;
constexpr std::uint64_t ImageSectors = CardLayout::FirstDataSector + DataBytes / 512 + 2048;
constexpr benchmark::IterationCount kIterations = 12;

struct Fixture
{
    QTemporaryDir dir{QStringLiteral("cardwriter-bench-XXXXXX")}; // in the working folder's file system
    QString image = dir.filePath("card.img");
    QString program = dir.filePath("program.rgb");
    QByteArray converted;

    Fixture()
    {
        TestCardImage card;
        card.create(image, ImageSectors);
        TestProgram p;
        p.dots = Dots;
        p.portDots = {Dots};
        p.portTypes = {0};
        TestLamp lamp;
        lamp.pins = {1, 2, 3};
        p.lamps = {lamp};
        p.frames.resize(int(DataBytes));
        for (int i = 0; i < p.frames.size(); ++i)
            p.frames[i] = char(i * 31);
        p.save(program);
        converted = p.frames; // all percentages at 100: the output is the frames
        converted.append(QByteArray(int(CardLayout::sectorsFor(DataBytes) * 512 - DataBytes), '\0'));
    }

    // The write's baseline: the converted bytes, already in memory, written at the data area
    // with as few calls as the system takes, then a data sync.
    bool plainWrite() const
    {
        const UniqueFd file(openImage());
        return file.valid() && writeSynced(file.get(), CardLayout::FirstDataSector, converted);
    }

    // The run's baseline: the plain form of the run's steps on the card. The task table's
    // sectors set to 0xFF and synced; the converted bytes written as plainWrite() writes them,
    // synced, and read back from the disk (the cached copy dropped) a few megabytes at a time
    // into one buffer and compared; then the table's other sectors (header, gamma table,
    // program head) written, synced and read back; its first sector last, synced and read back.
    bool plainRun() const
    {
        const UniqueFd file(openImage());
        const int fd = file.get();
        return file.valid() && readsProgram() && writeSynced(fd, CardLayout::HeaderSector, clearedTable) &&
               writeSynced(fd, CardLayout::FirstDataSector, converted) &&
               readsBack(fd, CardLayout::FirstDataSector, converted) &&
               writeSynced(fd, CardLayout::HeaderSector + 1, tableRest) &&
               readsBack(fd, CardLayout::HeaderSector + 1, tableRest) &&
               writeSynced(fd, CardLayout::HeaderSector, tableFirst) &&
               readsBack(fd, CardLayout::HeaderSector, tableFirst);
    }

    UniqueFd openImage() const
    {
        return UniqueFd(::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC));
    }

    static off_t offsetOf(std::uint64_t sector) { return off_t(sector * CardLayout::SectorSize); }

    static bool writeSynced(int fd, std::uint64_t sector, const QByteArray& bytes)
    {
        std::uint64_t done = 0;
        while (done < std::uint64_t(bytes.size())) {
            const ssize_t written = ::pwrite(fd, bytes.constData() + done, std::uint64_t(bytes.size()) - done,
                                             offsetOf(sector) + off_t(done));
            if (written <= 0)
                return false;
            done += std::uint64_t(written);
        }
        return ::fdatasync(fd) == 0;
    }

    bool readsBack(int fd, std::uint64_t sector, const QByteArray& bytes) const
    {
        const auto size = std::uint64_t(bytes.size());
        ::posix_fadvise(fd, offsetOf(sector), off_t(size), POSIX_FADV_DONTNEED);
        for (std::uint64_t read = 0; read < size;) {
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(back.size(), size - read));
            if (::pread(fd, back.data(), piece, offsetOf(sector) + off_t(read)) != ssize_t(piece) ||
                std::memcmp(back.data(), bytes.constData() + read, piece) != 0)
                return false;
            read += piece;
        }
        return true;
    }

    const QByteArray clearedTable =
        QByteArray(int(CardLayout::ClearedSectors) * CardLayout::SectorSize, '\xFF');
    const QByteArray tableRest =
        QByteArray(int(CardLayout::ClearedSectors - 1) * CardLayout::SectorSize, '\x33');
    const QByteArray tableFirst = QByteArray(CardLayout::SectorSize, '\x44');
    // The program file read whole, as the run reads it, into one buffer a few megabytes at a
    // time; false when it could not be.
    bool readsProgram() const
    {
        const UniqueFd file(::open(QFile::encodeName(program).constData(), O_RDONLY | O_CLOEXEC));
        if (!file.valid())
            return false;
        for (off_t at = 0;;) {
            const ssize_t read = ::pread(file.get(), back.data(), back.size(), at);
            if (read < 0)
                return false;
            if (read == 0)
                return at >= off_t(DataBytes);
            at += read;
        }
    }

    mutable std::vector<char> back = std::vector<char>(4 * 1024 * 1024);
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The sectors of the data area that each write of ours is checked on: its first, one in the
// middle and its last.
class MarkedSectors
{
public:
    explicit MarkedSectors(const Fixture& f) : m_fixture(f) {}

    // Before a write of ours: looks at the sectors of the write before, then marks them.
    void mark()
    {
        settle();
        const UniqueFd file(::open(QFile::encodeName(m_fixture.image).constData(), O_WRONLY | O_CLOEXEC));
        const QByteArray marking(CardLayout::SectorSize, '\x5a');
        for (const std::uint64_t sector : sectors())
            if (!file.valid() || ::pwrite(file.get(), marking.constData(), std::size_t(marking.size()),
                                          offsetOf(sector)) != ssize_t(marking.size()))
                return;
        m_pending = true;
        ++m_marked;
    }
    // After a write of ours (or before anything else writes there): the write counts when its
    // sectors read back as the converted program.
    void settle()
    {
        if (!m_pending)
            return;
        m_pending = false;
        const UniqueFd file(::open(QFile::encodeName(m_fixture.image).constData(), O_RDONLY | O_CLOEXEC));
        QByteArray read(CardLayout::SectorSize, '\0');
        for (const std::uint64_t sector : sectors()) {
            if (!file.valid() ||
                ::pread(file.get(), read.data(), std::size_t(read.size()), offsetOf(sector)) !=
                    ssize_t(read.size()) ||
                read != m_fixture.converted.mid(int(sector * CardLayout::SectorSize), CardLayout::SectorSize))
                return;
        }
        ++m_written;
    }
    int marked() const { return m_marked; }
    int written() const { return m_written; }

private:
    static std::vector<std::uint64_t> sectors()
    {
        const std::uint64_t count = CardLayout::sectorsFor(DataBytes);
        return {0, count / 2, count - 1};
    }
    static off_t offsetOf(std::uint64_t sector)
    {
        return off_t((std::uint64_t(CardLayout::FirstDataSector) + sector) * CardLayout::SectorSize);
    }

    const Fixture& m_fixture;
    bool m_pending = false;
    int m_marked = 0;
    int m_written = 0;
};

// The card image as the run sees it, counting the bytes read from the program's data area:
// the run's read-back of what it wrote, the work that no write of ours can stand in for.
class ReadBackCount final : public ForwardingBlockDevice
{
public:
    using ForwardingBlockDevice::ForwardingBlockDevice;

    bool read(std::uint64_t offset, char* data, std::size_t length) override
    {
        const std::uint64_t from = std::max(offset, kDataOffset);
        const std::uint64_t to = std::min(offset + length, kDataOffset + kDataAreaBytes);
        if (to > from)
            m_dataBytesRead += to - from;
        return ForwardingBlockDevice::read(offset, data, length);
    }

    // Whether the data area was read whole, as often as a read-back reads it, since the device
    // was opened.
    bool dataAreaReadBack() const { return m_dataBytesRead == kDataAreaBytes; }

private:
    static constexpr std::uint64_t kDataOffset =
        std::uint64_t(CardLayout::FirstDataSector) * CardLayout::SectorSize;
    static constexpr std::uint64_t kDataAreaBytes =
        CardLayout::sectorsFor(DataBytes) * CardLayout::SectorSize;

    std::uint64_t m_dataBytesRead = 0;
};

// What `ours` is timed against: the plain write, or the plain form of the whole run.
enum class Baseline
{
    Write,
    Run,
};

// `ours` on the card image opened anew, against its baseline. Each write of ours must leave
// the program's bytes in the marked sectors; a run must also read the data area back whole.
template <typename Write>
void againstPlainWrite(benchmark::State& state, const BenchTiming::Goal& goal, Write ours, Baseline baseline)
{
    Fixture& f = fixture();
    MarkedSectors marks(f);
    int readBack = 0;
    BenchTiming::Timing timing;
    timing.prepare = [&] { marks.mark(); };
    timing.prepareBaseline = [&] { marks.settle(); };
    BenchTiming::timeAgainst(
        state, goal,
        [&] {
            auto opened = FileBlockDevice::open(f.image, FileBlockDevice::Kind::Image);
            if (!opened) {
                state.SkipWithError("write failed");
                return;
            }
            ReadBackCount device(std::move(opened));
            if (!ours(device))
                state.SkipWithError("write failed");
            readBack += device.dataAreaReadBack() ? 1 : 0;
        },
        [&] {
            if (!(baseline == Baseline::Run ? f.plainRun() : f.plainWrite()))
                state.SkipWithError("plain write failed");
        },
        timing);
    marks.settle();
    if (BenchTiming::checkCount(state, "writes whose marked sectors read back as the program",
                                marks.written(), double(state.iterations())) &&
        baseline == Baseline::Run)
        BenchTiming::checkCount(state, "runs that read the data they wrote back from the card", readBack,
                                double(state.iterations()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(DataBytes));
}

// The sector writer does what the plain write does, in calls of 50 MiB, and clears the zero
// sector. Its rate at least 0.8 of the plain write's: at most 1.25 plain writes. Measured
// 0.94 - 1.18.
constexpr BenchTiming::Goal kWriteGoal{"plain_write", 1.25};

void BM_WriteVersusPlainWrite(benchmark::State& state)
{
    againstPlainWrite(
        state, kWriteGoal,
        [](BlockDevice& device) {
            CardWriter writer(device, CardVolume::inspect(device));
            return writer.writeSectors(writer.toVolumeSector(CardLayout::FirstDataSector),
                                       CardLayout::sectorsFor(DataBytes), fixture().converted.constData());
        },
        Baseline::Write);
}

// The whole run: its rate at least 0.6 of its plain form's, at most 1.67 of it. The baseline was
// a plain write with one sync and a read-back (measured 1.30 - 1.47 where the bound was set);
// since the run makes its task table durable in steps of their own (cleared and synced before
// the data, the table's first sector written and synced after the rest), each sync waiting for
// what other programs wrote to the same disk, it measured 0.95 - 2.07 here, pinned to two
// processors with a second copy beside it under a load of 23 to 38. The baseline now reads the
// program file as the run does and makes the same syncs and read-backs (with them but not the
// program's read it still measured 0.70 - 1.82), and the run's check of what it read back takes
// a CRC-32C of the processor's (a third of zlib's CRC-32 time). Measured 0.97 - 1.29 under loads
// of 9 to 10.
constexpr BenchTiming::Goal kRunGoal{"plain_run", 1.67};

void BM_RunVersusPlainWrite(benchmark::State& state)
{
    againstPlainWrite(
        state, kRunGoal,
        [](BlockDevice& device) {
            TaskRecord task;
            task.path = fixture().program;
            task.start = QDateTime::currentDateTime();
            task.end = task.start.addSecs(1);
            return WriteRun(device, {task}, {}).run().completed;
        },
        Baseline::Run);
}

} // namespace

BENCHMARK(BM_WriteVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_RunVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
