// A program of 50,000 items: encoding and decoding it in memory (next to a copy of the
// file's bytes, for reference), and the whole save and open commands, each timed against
// its plain file operation in the same run with a bound.
#include "ProgramFile.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"

#include "BenchTiming.h"
#include "UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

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

// The baselines of the whole commands: the file's bytes written to a new file beside the
// target, synced, renamed over the target and the folder synced (the same work a save
// does to replace a file safely), and read back, as a plain program would.
void writeBytesSynced(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    UniqueFd file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    const int fd = file.get();
    if (fd < 0)
        return;
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    ::fsync(fd);
    file.reset();
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return;
    }
    const UniqueFd folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Whole commands, each timed in one run against its baseline.
constexpr benchmark::IterationCount kCommandIterations = 10;

// Encoding and replacing the file on disk, against writing the same bytes to a new file,
// synced and renamed (wall time: both wait for the disk). Measured 1.2 - 1.45;
// the bound is the save's goal.
constexpr BenchTiming::Goal kSaveGoal{"plain_write", 2.0};

void BM_SaveProgramFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    const QString plain = dir.path() + QStringLiteral("/plain.bin");
    int markIndex = 0;
    BenchTiming::timeAgainst(
        state, kSaveGoal,
        [&] {
            if (!ProgramFile::Save(path, bigProgram(), TimerSection::Automatic, markIndex))
                state.SkipWithError("save failed");
        },
        [&] { writeBytesSynced(plain, bigFile()); });
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
}

// Reading it back into a fresh program, against reading the same bytes, both in the
// thread's processor time (the file is cached: neither waits). Measured 2.6 - 3.7; the bound is
// the open's goal.
constexpr BenchTiming::Goal kOpenGoal{"plain_read", 4.0};

void BM_OpenProgramFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    int markIndex = 0;
    ProgramFile::Save(path, bigProgram(), TimerSection::Automatic, markIndex);
    BenchTiming::timeAgainst(
        state, kOpenGoal,
        [&] {
            ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, markIndex);
            if (load.status != ProgramFile::Status::Loaded)
                state.SkipWithError("open failed");
            benchmark::DoNotOptimize(load.data.program.GetPageCount());
        },
        [&] {
            const QByteArray bytes = readBytes(path);
            benchmark::DoNotOptimize(bytes.constData());
        },
        BenchTiming::threadCpuTiming());
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kAllItems, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(bigFile().size());
}

} // namespace

BENCHMARK(BM_CopyFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProgramFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kCommandIterations);
BENCHMARK(BM_OpenProgramFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kCommandIterations);
