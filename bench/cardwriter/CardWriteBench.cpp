// Writing a 64 MiB program onto a card image, each iteration timed in one run against a
// plain write of the same bytes from warm memory to the same place of the same file and a
// data sync (wall time: both wait for the disk; each opens and closes the file). "write"
// times the sector writer alone with the converted bytes in memory; "run" the whole write
// run, which checks the card, reads the program and converts it while it writes, then reads
// the data back from the disk to check it: its plain write reads the bytes back too. Bounds
// stand next to the cases. A run fails when its writes did not happen: before each write of
// ours a few sectors spread over the data area are overwritten with a mark, and after it (before
// the plain write runs again) they must read back as the program's converted bytes.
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
#include <cstring>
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

    // The baseline: the converted bytes, already in memory, written at the data area with
    // as few calls as the system takes, then a data sync; with `readBack`, then read back
    // from the disk (the cached copy dropped) a few megabytes at a time into one buffer, and
    // compared.
    bool plainWrite(bool readBack = false) const
    {
        const UniqueFd file(::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC));
        if (!file.valid())
            return false;
        const int fd = file.get();
        const std::uint64_t base = std::uint64_t(CardLayout::FirstDataSector) * CardLayout::SectorSize;
        std::uint64_t done = 0;
        while (done < std::uint64_t(converted.size())) {
            const ssize_t written = ::pwrite(fd, converted.constData() + done,
                                             std::uint64_t(converted.size()) - done, off_t(base + done));
            if (written <= 0)
                break;
            done += std::uint64_t(written);
        }
        const bool synced = ::fdatasync(fd) == 0;
        if (!synced || done != std::uint64_t(converted.size()))
            return false;
        if (!readBack)
            return true;
        ::posix_fadvise(fd, off_t(base), off_t(done), POSIX_FADV_DONTNEED);
        for (std::uint64_t read = 0; read < done;) {
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(back.size(), done - read));
            if (::pread(fd, back.data(), piece, off_t(base + read)) != ssize_t(piece) ||
                std::memcmp(back.data(), converted.constData() + read, piece) != 0)
                return false;
            read += piece;
        }
        return true;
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

// `ours` on the card image opened anew, against the plain write (read back with `readBack`).
template <typename Write>
void againstPlainWrite(benchmark::State& state, const BenchTiming::Goal& goal, Write ours,
                       bool readBack = false)
{
    Fixture& f = fixture();
    MarkedSectors marks(f);
    BenchTiming::Timing timing;
    timing.prepare = [&] { marks.mark(); };
    timing.prepareBaseline = [&] { marks.settle(); };
    BenchTiming::timeAgainst(
        state, goal,
        [&] {
            auto device = FileBlockDevice::open(f.image, FileBlockDevice::Kind::Image);
            if (!device || !ours(*device))
                state.SkipWithError("write failed");
        },
        [&] {
            if (!f.plainWrite(readBack))
                state.SkipWithError("plain write failed");
        },
        timing);
    marks.settle();
    BenchTiming::checkCount(state, "writes whose marked sectors read back as the program", marks.written(),
                            double(state.iterations()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(DataBytes));
}

// The sector writer does what the plain write does, in calls of 50 MiB, and clears the zero
// sector. Its rate at least 0.8 of the plain write's: at most 1.25 plain writes. Measured
// 0.94 - 1.18.
constexpr BenchTiming::Goal kWriteGoal{"plain_write", 1.25};

void BM_WriteVersusPlainWrite(benchmark::State& state)
{
    againstPlainWrite(state, kWriteGoal, [](BlockDevice& device) {
        CardWriter writer(device, CardVolume::inspect(device));
        return writer.writeSectors(writer.toVolumeSector(CardLayout::FirstDataSector),
                                   CardLayout::sectorsFor(DataBytes), fixture().converted.constData());
    });
}

// The whole run converts while it writes, then reads the data back: its rate at least 0.6 of
// the plain write's that reads back too, at most 1.67 of them. Measured 1.30 - 1.47.
constexpr BenchTiming::Goal kRunGoal{"plain_write_read_back", 1.67};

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
        true);
}

} // namespace

BENCHMARK(BM_WriteVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_RunVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
