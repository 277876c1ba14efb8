// Writing a 64 MiB program onto a card image, against a plain in-process write of the same
// bytes with the same block size (50 MiB, the writer's chunk) to the same place of the same
// file and a data sync, in the same run. The counters give our throughput as a ratio to
// the plain write's ("ratio"): "write" compares the sector writer alone (target at least
// 0.8), "run" the whole write run with its conversion against a plain write that first
// reads the program file (target at least 0.6). Both sides write once before the timed
// iterations, so no figure rests on a cold first write.
#include "CardLayout.h"
#include "CardVolume.h"
#include "CardWriter.h"
#include "FileBlockDevice.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "WriteRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t Dots = 512;
constexpr std::uint32_t Frames = 43690; // 3 * 512 * 43690 bytes: just under 64 MiB
constexpr std::uint64_t DataBytes = 3ull * Dots * Frames;
constexpr std::uint64_t ImageSectors = CardLayout::FirstDataSector + DataBytes / 512 + 2048;

using Clock = std::chrono::steady_clock;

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

    // The baseline: pwrite in chunks of the writer's size at the data area, then fdatasync;
    // with `readProgram`, the program file is read whole first (as a run reads it).
    double plainWriteSeconds(bool readProgram) const
    {
        const auto start = Clock::now();
        if (readProgram && !readWhole(program))
            return 0;
        const UniqueFd file(::open(QFile::encodeName(image).constData(), O_WRONLY | O_CLOEXEC));
        if (!file.valid())
            return 0;
        const int fd = file.get();
        const std::uint64_t chunk = CardWriter::ChunkSectors * CardLayout::SectorSize;
        const std::uint64_t base = std::uint64_t(CardLayout::FirstDataSector) * CardLayout::SectorSize;
        for (std::uint64_t done = 0; done < std::uint64_t(converted.size());) {
            const std::uint64_t length =
                std::min<std::uint64_t>(chunk, std::uint64_t(converted.size()) - done);
            const ssize_t written = ::pwrite(fd, converted.constData() + done, length, off_t(base + done));
            if (written <= 0)
                break;
            done += std::uint64_t(written);
        }
        ::fdatasync(fd);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    static bool readWhole(const QString& path)
    {
        const UniqueFd file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        if (!file.valid())
            return false;
        const int fd = file.get();
        std::vector<char> buffer(std::size_t(CardWriter::ChunkSectors) * CardLayout::SectorSize);
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            benchmark::DoNotOptimize(buffer.data());
        return got == 0;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Times the plain write and `ours` (opening the card image, writing, closing) in every
// iteration, after one untimed write of each.
template <typename Write> void compareWithPlainWrite(benchmark::State& state, bool readProgram, Write ours)
{
    Fixture& f = fixture();
    const auto oursOnce = [&](bool* ok) {
        const auto start = Clock::now();
        auto device = FileBlockDevice::open(f.image, FileBlockDevice::Kind::Image);
        *ok = device && ours(*device);
        device.reset();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    bool ok = true;
    f.plainWriteSeconds(readProgram);
    oursOnce(&ok);
    double oursSeconds = 0;
    double plainSeconds = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        // The order alternates, so that neither write always finds the other's pages.
        if (plainFirst)
            plainSeconds += f.plainWriteSeconds(readProgram);
        oursSeconds += oursOnce(&ok);
        if (!plainFirst)
            plainSeconds += f.plainWriteSeconds(readProgram);
        plainFirst = !plainFirst;
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(DataBytes));
    state.counters["ratio"] = oursSeconds > 0 ? plainSeconds / oursSeconds : 0;
    state.counters["plain_MiB/s"] =
        plainSeconds > 0 ? double(state.iterations()) * DataBytes / plainSeconds / (1 << 20) : 0;
}

void BM_WriteVersusPlainWrite(benchmark::State& state)
{
    compareWithPlainWrite(state, false, [](BlockDevice& device) {
        CardWriter writer(device, CardVolume::inspect(device));
        return writer.writeSectors(writer.toVolumeSector(CardLayout::FirstDataSector),
                                   CardLayout::sectorsFor(DataBytes), fixture().converted.constData());
    });
}

void BM_RunVersusPlainWrite(benchmark::State& state)
{
    compareWithPlainWrite(state, true, [](BlockDevice& device) {
        TaskRecord task;
        task.path = fixture().program;
        task.start = QDateTime::currentDateTime();
        task.end = task.start.addSecs(1);
        return WriteRun(device, {task}, {}).run().completed;
    });
}

} // namespace

BENCHMARK(BM_WriteVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RunVersusPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK_MAIN();
