#include "ProgramFile.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 100;
constexpr int kWindows = 10;
constexpr int kItems = 50;
constexpr int kAllItems = kPages * kWindows * kItems;

const QString kNoLimit = QStringLiteral("no limit");

// 100 pages of 10 windows of 50 items, every item with its default fields and a path of its own.
const ProgramFileData& bigProgram()
{
    static const ProgramFileData data = [] {
        ProgramFileData d;
        d.rcScreen = RECT{0, 0, 1920, 1080};
        for (int p = 0; p < kPages; ++p) {
            d.program.AddPage(0, RECT{0, 0, 192, 108}, 0x808080);
            for (int w = 0; w < kWindows; ++w) {
                const int kind = KindFile + w % 7;
                d.program.AddWindow(p, kind, RECT{w, w, w + 50, w + 20});
                for (int i = 0; i < kItems; ++i)
                    d.program.AddItem(p, w, kind,
                                      QStringLiteral("/media/clip-%1-%2-%3.avi").arg(p).arg(w).arg(i));
            }
        }
        return d;
    }();
    return data;
}

const QByteArray& bigFile()
{
    static const QByteArray bytes = ProgramFileWriter(kNoLimit).encode(bigProgram(), TimerSection::Automatic);
    return bytes;
}

// Baseline: one copy of the file's bytes, measured in the same run, so the codecs read as a
// ratio to touching the same amount of memory.
void BM_CopyFileBytes(benchmark::State& state)
{
    const QByteArray& source = bigFile();
    for (auto _ : state) {
        QByteArray copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * source.size());
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

void BM_EncodeProgram(benchmark::State& state)
{
    for (auto _ : state) {
        ProgramFileWriter writer(kNoLimit);
        benchmark::DoNotOptimize(writer.encode(bigProgram(), TimerSection::Automatic).constData());
    }
    state.SetBytesProcessed(state.iterations() * bigFile().size());
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

void BM_DecodeProgram(benchmark::State& state)
{
    const ProgramFileReader reader(TimerFormWeekText, QStringLiteral("weather"));
    for (auto _ : state) {
        ProgramFileDecoded decoded = reader.decode(bigFile(), TimerSection::Automatic);
        if (!decoded.ok)
            state.SkipWithError("the program does not read back");
        benchmark::DoNotOptimize(decoded.data.program.GetPageCount());
    }
    state.SetBytesProcessed(state.iterations() * bigFile().size());
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

// Whole commands: encode and replace the file on disk, and read it back into a fresh program.
void BM_SaveProgramFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    int markIndex = 0;
    for (auto _ : state) {
        if (!ProgramFile::Save(path, bigProgram(), TimerSection::Automatic, markIndex))
            state.SkipWithError("save failed");
    }
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

void BM_OpenProgramFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    int markIndex = 0;
    ProgramFile::Save(path, bigProgram(), TimerSection::Automatic, markIndex);
    for (auto _ : state) {
        ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, markIndex);
        if (load.status != ProgramFile::Status::Loaded)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(load.data.program.GetPageCount());
    }
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CopyFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProgramFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProgramFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
