// Writing a 64 MiB program onto a card image, against dd writing the same bytes with the
// same block size (50 MiB) to the same file, in the same run. The counters give our
// throughput as a ratio to dd's ("ratio", target at least 0.8): "write" compares the
// sector writer alone, "run" the whole write run with its conversion.
#include "CardLayout.h"
#include "CardVolume.h"
#include "CardWriter.h"
#include "FileBlockDevice.h"
#include "TestSupport.h"
#include "WriteRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr std::uint32_t Dots = 512;
constexpr std::uint32_t Frames = 43690;  // 3 * 512 * 43690 bytes: just under 64 MiB
constexpr std::uint64_t DataBytes = 3ull * Dots * Frames;
constexpr std::uint64_t ImageSectors = CardLayout::FirstDataSector + DataBytes / 512 + 2048;

using Clock = std::chrono::steady_clock;

struct Fixture
{
    QTemporaryDir dir{QStringLiteral("cardwriter-bench-XXXXXX")};  // in the working folder's file system
    QString image = dir.filePath("card.img");
    QString program = dir.filePath("program.rgb");
    QString raw = dir.filePath("converted.bin");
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
        converted = p.frames;  // all percentages at 100: the output is the frames
        converted.append(QByteArray(int(CardLayout::sectorsFor(DataBytes) * 512 - DataBytes), '\0'));
        QFile out(raw);
        out.open(QIODevice::WriteOnly);
        out.write(converted);
    }

    double ddSeconds() const
    {
        const auto start = Clock::now();
        QProcess::execute(QStringLiteral("dd"),
                          {QStringLiteral("if=") + raw, QStringLiteral("of=") + image, QStringLiteral("bs=52428800"),
                           QStringLiteral("oflag=seek_bytes"),
                           QStringLiteral("seek=%1").arg(std::uint64_t(CardLayout::FirstDataSector) * 512),
                           QStringLiteral("conv=notrunc,fdatasync"), QStringLiteral("status=none")});
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Times dd and then `ours` (opening the card image, writing, closing) in every iteration.
template <typename Write>
void compareWithDd(benchmark::State& state, Write ours)
{
    Fixture& f = fixture();
    double oursSeconds = 0;
    double ddSeconds = 0;
    for (auto _ : state) {
        ddSeconds += f.ddSeconds();
        const auto start = Clock::now();
        auto device = FileBlockDevice::open(f.image, FileBlockDevice::Kind::Image);
        const bool ok = ours(*device);
        device.reset();
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(DataBytes));
    state.counters["ratio"] = oursSeconds > 0 ? ddSeconds / oursSeconds : 0;
    state.counters["dd_MiB/s"] = ddSeconds > 0 ? double(state.iterations()) * DataBytes / ddSeconds / (1 << 20) : 0;
}

void BM_WriteVersusDd(benchmark::State& state)
{
    compareWithDd(state, [](BlockDevice& device) {
        CardWriter writer(device, CardVolume::inspect(device));
        return writer.writeSectors(writer.toVolumeSector(CardLayout::FirstDataSector),
                                   CardLayout::sectorsFor(DataBytes), fixture().converted.constData());
    });
}

void BM_RunVersusDd(benchmark::State& state)
{
    compareWithDd(state, [](BlockDevice& device) {
        TaskRecord task;
        task.path = fixture().program;
        task.start = QDateTime::currentDateTime();
        task.end = task.start.addSecs(1);
        return WriteRun(device, {task}, {}).run().completed;
    });
}

}  // namespace

BENCHMARK(BM_WriteVersusDd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RunVersusDd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
