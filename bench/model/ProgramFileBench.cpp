// Programs of 1,000, 10,000 and 50,000 items: encoding them in memory (what the "changed?"
// check does) and decoding them, each against a copy of the file's bytes, and the whole save
// and open commands against the plain file operations. Every case is timed against its
// baseline in the same run, with a bound at each size; "ns_item" is the operation's time an
// item. One more case bounds how the encode's time an item grows from 1,000 to 50,000 items.
//
// The decode and the open check each item's record (every field inside it, every string's form
// and length) and keep it as the file's bytes; none is built: an item is built when it is first
// used (SharedPlayItem). The encode cases time programs made in memory, whose items are built,
// as an edited program's are.
#include "ProgramFile.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"

#include "BenchTiming.h"
#include "UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWindows = 10;
constexpr int kItems = 50;
constexpr int kItemsPerPage = kWindows * kItems;

const QString kNoLimit = QStringLiteral("no limit");

// Pages of 10 windows of 50 items, `items` in all, every item with its default fields and a
// path of its own.
ProgramFileData makeProgram(int items)
{
    ProgramFileData d;
    d.rcScreen = RECT{0, 0, 1920, 1080};
    for (int p = 0; p < items / kItemsPerPage; ++p) {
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
}

struct Sample
{
    ProgramFileData data;
    QByteArray bytes; // the program as auto.pro holds it
};

// The program of `items` items and its file's bytes, made once.
const Sample& sample(int items)
{
    static std::map<int, std::unique_ptr<Sample>> made;
    std::unique_ptr<Sample>& slot = made[items];
    if (!slot) {
        slot = std::make_unique<Sample>();
        slot->data = makeProgram(items);
        slot->bytes = ProgramFileWriter(kNoLimit).encode(slot->data, TimerSection::Automatic);
    }
    return *slot;
}

void countItems(benchmark::State& state, const Sample& s, const BenchTiming::Ratio& timed)
{
    state.counters["items"] = double(state.range(0));
    state.counters["file_bytes"] = double(s.bytes.size());
    state.counters["ns_item"] = timed.operationMs * 1e6 / double(state.range(0));
}

// Times `operation` against `baseline`, one call of each a block, in the thread's processor
// time (neither waits: the file is cached). Each call frees what it made before it returns, as
// the programs do: a program read is freed when the next one replaces it (the open command
// discards the previous program itself), and a plain reader drops its buffer. Freeing belongs
// to the cost of what was made: a program of tens of thousands of allocations and shared texts
// pays for them again when it goes, where a plain read frees one buffer, so leaving the
// freeing out of both would leave out a share of the program's cost and next to none of the
// plain read's.
template <typename Result>
BenchTiming::Ratio timeFreed(benchmark::State& state, const BenchTiming::Goal& goal,
                             const std::function<Result()>& operation,
                             const std::function<QByteArray()>& baseline)
{
    return BenchTiming::timeAgainst(
        state, goal,
        [&] {
            const Result made = operation();
            benchmark::DoNotOptimize(&made);
        },
        [&] {
            const QByteArray plain = baseline();
            benchmark::DoNotOptimize(plain.constData());
        },
        BenchTiming::threadCpuTiming());
}

// A copy of the file's bytes: the codecs' baseline, touching the same amount of memory.
std::function<QByteArray()> copyOf(const QByteArray& bytes)
{
    return [&bytes] { return QByteArray(bytes.constData(), bytes.size()); };
}

// Each size's bounds, ratios to the cases' baselines. The open's is its goal, four plain reads
// at every size. The codecs' are about one and a half times the highest figure measured
// (pinned to one core, load 1 to 3; figures of 1k / 10k / 50k items below): a small program
// reads higher although each of its items costs less, since its bytes are copied from the
// caches, several times faster a byte than a large file's.
struct Bounds
{
    double encode; // 10.6 - 13.5 / 4.7 - 6.1 / 3.6 - 3.9 copies
    double decode; // 3.3 / 1.4 - 1.8 / 1.6 copies: the records are checked, not built
    double open;   // measured 3.5 - 3.6 / 2.3 - 2.6 / 2.4 - 2.5
};

Bounds boundsFor(int items)
{
    if (items <= 1000)
        return {19, 5, 4};
    if (items <= 10000)
        return {9, 2.7, 4};
    return {6.5, 2.5, 4};
}

constexpr int kCodecIterations = 30;

// The in-memory encode, as the "changed?" check runs it; both codecs against a copy of the
// file's bytes, touching the same amount of memory.
void BM_EncodeProgram(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"copy", boundsFor(int(state.range(0))).encode};
    const BenchTiming::Ratio timed = timeFreed<QByteArray>(
        state, goal, [&] { return ProgramFileWriter(QString()).encode(s.data, TimerSection::Saved); },
        copyOf(s.bytes));
    countItems(state, s, timed);
}

// The encode grows with the program: fifty thousand items take at most two and a half times
// fifty encodes of a thousand items (each a program of its own), so an encode that grows
// faster than the program fails here (an encode that copied what it had written at each
// growth measured about 6). The large program's 20 MB are read and written from memory, the
// small ones' from the caches: measured 1.3 - 1.71.
constexpr BenchTiming::Goal kLinearEncodeGoal{"encodes_of_1k_items", 2.5};

void BM_EncodeGrowsWithTheProgram(benchmark::State& state)
{
    const Sample& large = sample(50000);
    const Sample& small = sample(1000);
    const int smallEncodes = 50000 / 1000;
    const BenchTiming::Ratio timed = timeFreed<QByteArray>(
        state, kLinearEncodeGoal,
        [&] { return ProgramFileWriter(QString()).encode(large.data, TimerSection::Saved); },
        [&] {
            QByteArray last;
            for (int i = 0; i < smallEncodes; ++i)
                last = ProgramFileWriter(QString()).encode(small.data, TimerSection::Saved);
            return last;
        });
    state.counters["ns_item"] = timed.operationMs * 1e6 / 50000;
    state.counters["ns_item_at_1k"] = timed.baselineMs * 1e6 / 50000;
}

void BM_DecodeProgram(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"copy", boundsFor(int(state.range(0))).decode};
    const ProgramFileReader reader(TimerFormWeekText, QStringLiteral("weather"));
    const BenchTiming::Ratio timed = timeFreed<ProgramFileDecoded>(
        state, goal,
        [&] {
            ProgramFileDecoded decoded = reader.decode(s.bytes, TimerSection::Automatic);
            if (!decoded.ok)
                state.SkipWithError("the program does not read back");
            return decoded;
        },
        copyOf(s.bytes));
    countItems(state, s, timed);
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
// synced and renamed (wall time: both wait for the disk). Measured 1.0 - 1.45 at every size;
// the bound is the save's goal.
constexpr BenchTiming::Goal kSaveGoal{"plain_write", 2.0};

void BM_SaveProgramFile(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    const QString plain = dir.path() + QStringLiteral("/plain.bin");
    int markIndex = 0;
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kSaveGoal,
        [&] {
            if (!ProgramFile::Save(path, s.data, TimerSection::Automatic, markIndex))
                state.SkipWithError("save failed");
        },
        [&] { writeBytesSynced(plain, s.bytes); });
    countItems(state, s, timed);
}

// Reading it back into a fresh program (its items' records checked, not built), against reading
// the same bytes as a plain program would.
void BM_OpenProgramFile(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"plain_read", boundsFor(int(state.range(0))).open};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    int markIndex = 0;
    ProgramFile::Save(path, s.data, TimerSection::Automatic, markIndex);
    const BenchTiming::Ratio timed = timeFreed<ProgramFile::Load>(
        state, goal,
        [&] {
            ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, markIndex);
            if (load.status != ProgramFile::Status::Loaded)
                state.SkipWithError("open failed");
            return load;
        },
        [&] { return readBytes(path); });
    countItems(state, s, timed);
}

// The sizes every case runs at: a program of a thousand items, of ten thousand (a large
// folder's pictures in play lists) and of fifty thousand.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(50000);
}

} // namespace

BENCHMARK(BM_EncodeProgram)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCodecIterations);
BENCHMARK(BM_EncodeGrowsWithTheProgram)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCodecIterations);
BENCHMARK(BM_DecodeProgram)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCodecIterations);
BENCHMARK(BM_SaveProgramFile)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCommandIterations);
BENCHMARK(BM_OpenProgramFile)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCodecIterations);
