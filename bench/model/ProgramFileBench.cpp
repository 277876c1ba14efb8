// Programs of 1,000, 10,000 and 50,000 items: encoding them in memory (what the "changed?"
// check does) and decoding them, and the whole save and open commands, each timed in one run
// against a baseline that does the plain form of the same work: the encode against a plain
// loop serialising the same records field by field, the decode against a bounded parse of the
// same bytes (every field checked against the bytes left, every string skipped by its length),
// the save against that serialisation written to disk the same safe way, the open against
// reading the file and that parse. Each baseline meets the caches and memory as its operation
// does, so a large program read from memory slows both alike, on any machine, where a copy of
// the file's bytes ran from the caches at a small size and from memory at a large one. A
// bound stands at each size; "ns_item" is the operation's time an item. Two more cases bound
// how the encode's and the decode's ratios grow from 1,000 to 50,000 items.
//
// Each case fails when its work did not happen: every encode must give the file's bytes (their
// count in every call, the bytes themselves after the timing), every decode and open the
// program's items, and every save a new file whose bytes read back to the program.
//
// The decode and the open check each item's record (every field inside it, every string's form
// and length) and keep it as the file's bytes; none is built: an item is built when it is first
// used (SharedPlayItem). The encode cases time programs made in memory, whose items are built,
// as an edited program's are.
#include "ArchiveReader.h"
#include "ProgramFile.h"
#include "ProgramFileFields.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"

#include "BenchTiming.h"
#include "FileReplacements.h"
#include "UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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
    QByteArray bytes;   // the program as auto.pro holds it
    int plainBytes = 0; // the bytes of the encode's baseline, which the encode's must number
};

QByteArray plainSerialisationOf(const ProgramFileData& data, int size);

// The program of `items` items and its file's bytes, made once.
const Sample& sample(int items)
{
    static std::map<int, std::unique_ptr<Sample>> made;
    std::unique_ptr<Sample>& slot = made[items];
    if (!slot) {
        slot = std::make_unique<Sample>();
        slot->data = makeProgram(items);
        slot->bytes = ProgramFileWriter(kNoLimit).encode(slot->data, TimerSection::Automatic);
        slot->plainBytes = plainSerialisationOf(slot->data, 0).size();
    }
    return *slot;
}

// The items a program holds.
int itemsOf(const ProgramFileData& data)
{
    int items = 0;
    for (int p = 0; p < data.program.GetPageCount(); ++p)
        for (int w = 0; w < data.program.GetWindowCount(p); ++w)
            items += data.program.GetItemCount(p, w);
    return items;
}

void countItems(benchmark::State& state, const Sample& s, const BenchTiming::Ratio& timed)
{
    state.counters["items"] = double(state.range(0));
    state.counters["file_bytes"] = double(s.bytes.size());
    state.counters["ns_item"] = timed.operationMs * 1e6 / double(state.range(0));
}

// The encode's baseline: the same records, field by field in the file's order, copied by a
// plain loop into a byte array made at the size the encode's result has (numbers
// little-endian, a text as its length and its UTF-16 units). It is told the size, so it spends
// nothing on growing, which a large array taken afresh from the system would make a matter of
// the allocator, not of the work.
class PlainFields
{
public:
    explicit PlainFields(int size) : m_bytes(size, Qt::Uninitialized), m_at(m_bytes.data()) {}

    template <typename Number> void field(Number value)
    {
        value = qToLittleEndian(value);
        put(&value, sizeof value);
    }
    void field(const QString& value) { units(value.utf16(), value.size()); }
    void face(const LOGFONTW& font)
    {
        const char16_t* end = std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE - 1, u'\0');
        units(font.lfFaceName, int(end - font.lfFaceName));
    }
    void rect(const RECT& rect)
    {
        field(rect.left);
        field(rect.top);
        field(rect.right);
        field(rect.bottom);
    }
    QByteArray bytes()
    {
        m_bytes.resize(m_used);
        return m_bytes;
    }

private:
    template <typename Unit> void units(const Unit* text, int length)
    {
        field(std::int32_t(length));
        put(text, std::size_t(2 * length));
    }
    void put(const void* from, std::size_t length)
    {
        if (std::size_t(m_bytes.size() - m_used) < length) {
            m_bytes.resize(2 * (m_used + int(length)));
            m_at = m_bytes.data();
        }
        std::memcpy(m_at + m_used, from, length);
        m_used += int(length);
    }

    QByteArray m_bytes;
    char* m_at;
    int m_used = 0;
};

QByteArray plainSerialisationOf(const ProgramFileData& data, int size)
{
    PlainFields out(size);
    out.rect(data.rcScreen);
    out.field(data.crScreenBack);
    out.field(data.crTrackerFrame);
    out.field(std::int32_t(data.program.GetPageCount()));
    for (int p = 0; p < data.program.GetPageCount(); ++p) {
        const PAGEINFO& page = *data.program.pageRecord(p);
        out.field(page.nReserved);
        out.field(page.strName);
        out.rect(page.rcPage);
        out.field(page.crBack);
        out.field(page.strPicture);
        out.field(page.nPictureMode);
        out.field(std::int32_t(page.vecWindows.size()));
        for (const PLAYWINDOWINFO& window : page.vecWindows) {
            out.field(window.nKind);
            out.field(window.strName);
            out.rect(window.rcWindow);
            out.field(window.bLocked);
            out.field(window.nReserved);
            out.field(window.crBorder);
            out.field(window.nBorderStyle);
            out.field(std::int32_t(window.vecItems.size()));
            for (const PlayItemRef& item : window.vecItems)
                visitItemFields(out, *item->load());
        }
    }
    out.field(std::int32_t(data.timers.size()));
    return out.bytes();
}

// The decode's baseline: a bounded parse of the file's bytes, every field read through the
// archive's checks and every string skipped by its length, building nothing. False when the
// bytes do not parse to their end.
class SkippedFields
{
public:
    explicit SkippedFields(ArchiveReader& in) : m_in(in) {}

    void field(std::int32_t&) { m_in.readInt32(); }
    void field(std::uint32_t&) { m_in.readUInt32(); }
    void field(std::uint16_t&) { m_in.readUInt16(); }
    void field(std::uint8_t&) { m_in.readUInt8(); }
    void field(QString&) { skipString(); }
    void face(LOGFONTW&) { skipString(); }
    void skipString()
    {
        const qint64 units = ArchiveReader::shortUtf16Length(m_in.current(), m_in.remaining());
        if (units >= 0)
            m_in.skip(ArchiveReader::kShortUtf16Header + 2 * units);
        else
            m_in.readString(); // any other form, through the archive's own checks
    }
    void skip(int fixedBytes) { m_in.skip(fixedBytes); }

private:
    ArchiveReader& m_in;
};

bool parsed(const QByteArray& bytes)
{
    ArchiveReader in(bytes);
    SkippedFields fields(in);
    PLAYITEMINFO item; // only the fields' types are used
    try {
        fields.skip(16 + 4 + 4);
        const std::int32_t pages = in.readIntCount(1);
        for (std::int32_t p = 0; p < pages; ++p) {
            fields.skip(4);
            fields.skipString();
            fields.skip(16 + 4);
            fields.skipString();
            fields.skip(4);
            const std::int32_t windows = in.readIntCount(1);
            for (std::int32_t w = 0; w < windows; ++w) {
                fields.skip(4);
                fields.skipString();
                fields.skip(16 + 4 * 4);
                const std::int32_t items = in.readIntCount(1);
                for (std::int32_t i = 0; i < items; ++i)
                    visitItemFields(fields, item);
            }
        }
        const std::int32_t timers = in.readIntCount(1);
        for (std::int32_t t = 0; t < timers; ++t) {
            fields.skip(2 * 4);
            for (int text = 0; text < 6; ++text)
                fields.skipString();
            fields.skip(4);
            if (in.readInt32() == 0)
                fields.skipString();
            else
                fields.skip(7 * 4);
        }
    } catch (const ArchiveError&) {
        return false;
    }
    return in.atEnd();
}

// `operation` and `baseline` as the two sides of a timing, each freeing what it made before it
// returns, as the programs do: a program read is freed when the next one replaces it (the open
// command discards the previous program itself), and a plain baseline drops its buffer.
// Freeing belongs to the cost of what was made: a program of tens of thousands of allocations
// and shared texts pays for them again when it goes, where a baseline frees one buffer or
// none, so leaving the freeing out of both would leave out a share of the program's cost and
// next to none of the baseline's.
template <typename Result, typename BaselineResult>
BenchTiming::Sized sized(const std::function<Result()>& operation,
                         const std::function<BaselineResult()>& baseline, int block = 1)
{
    return {[operation] {
                const Result made = operation();
                benchmark::DoNotOptimize(&made);
            },
            [baseline] {
                const BaselineResult plain = baseline();
                benchmark::DoNotOptimize(&plain);
            },
            block};
}

// Times `operation` against `baseline`, one call of each a block, in the thread's processor
// time (neither waits: the file is cached).
template <typename Result, typename BaselineResult>
BenchTiming::Ratio timeFreed(benchmark::State& state, const BenchTiming::Goal& goal,
                             const std::function<Result()>& operation,
                             const std::function<BaselineResult()>& baseline)
{
    const BenchTiming::Sized sides = sized(operation, baseline);
    return BenchTiming::timeAgainst(state, goal, sides.operation, sides.baseline,
                                    BenchTiming::threadCpuTiming());
}

// Each size's bounds, ratios to the cases' baselines, set from the figures measured pinned to
// two processors of a machine of 8 cores shared with other builds (a load of 25 to 32), alone
// and with a second copy of the benchmark beside it on the other two (figures of 1k / 10k / 50k
// items below). The encode's bounds are about twice the highest figure, and below what a three
// times slower encode would measure. They were 2.3 / 2.1 / 1.7, from another machine's figures
// (0.81 - 1.15 / 0.85 - 1.05 / 0.76 - 0.83), and this machine's encode gave 2.49 - 2.62 and
// 1.76 - 1.80 at 1k and 50k: each field's store went through the archive's cursor in memory and
// waited for the store before it, which a processor forwards from store to load at a cost of
// its own. An item's record is now stored as one run (ProgramFileWriter::writeItem). The
// decode's and the open's bounds were 1.5 / 1.5 / 1.9 and 1.5 / 1.7 / 2.0, from the other
// machine's figures (0.48 - 0.98 and 0.56 - 1.04), which this machine's decode and open, making
// the program's items and blocks in fresh memory the plain parse never asks for, come to nearly
// (up to 1.37 and 1.41): they are 2.2 each, half again the highest figure here, where twice it
// would pass a decode three times as slow.
struct Bounds
{
    double encode; // 0.61 - 0.80 / 0.49 - 0.63 / 0.49 - 0.62 plain loops
    double decode; // 0.62 - 1.21 / 0.79 - 1.31 / 1.04 - 1.37 bounded parses
    double open;   // 1.09 - 1.41 / 0.77 - 1.25 / 0.98 - 1.25 plain reads and parses
};

Bounds boundsFor(int items)
{
    return items <= 1000 ? Bounds{1.5, 2.2, 2.2} : Bounds{1.3, 2.2, 2.2};
}

constexpr int kCodecIterations = 30;

std::function<ProgramFileDecoded()> decodeOf(benchmark::State& state, const QByteArray& bytes, int items)
{
    return [&state, &bytes, items] {
        static const ProgramFileReader reader(TimerFormWeekText, QStringLiteral("weather"));
        ProgramFileDecoded decoded = reader.decode(bytes, TimerSection::Automatic);
        if (BenchTiming::checkWork(state, decoded.ok, "the program does not read back"))
            BenchTiming::checkCount(state, "items decoded", itemsOf(decoded.data), items);
        return decoded;
    };
}

std::function<bool()> parseOf(benchmark::State& state, const QByteArray& bytes)
{
    return [&state, &bytes] {
        const bool whole = parsed(bytes);
        if (!whole)
            state.SkipWithError("the baseline's parse did not reach the file's end");
        return whole;
    };
}

// The in-memory encode, as the "changed?" check runs it; the last call's bytes are kept in
// `last`. Each call's bytes are counted against the plain loop's own: the two differ only in
// the form of each text's length, four bytes in both for a text of fewer than 255 units (every
// text of the samples), so an encode that left out a field or a record, or gave no bytes,
// fails whatever the encoder gives elsewhere.
std::function<QByteArray()> encodeOf(benchmark::State& state, const Sample& s, QByteArray& last)
{
    return [&state, &s, &last] {
        last = ProgramFileWriter(QString()).encode(s.data, TimerSection::Saved);
        BenchTiming::checkCount(state, "bytes encoded, against the plain loop's", last.size(), s.plainBytes);
        return last;
    };
}

// The last encode's bytes read back, through the reader, to the program: its items, each with
// its own path.
void checkEncoded(benchmark::State& state, const Sample& s, const QByteArray& encoded)
{
    const ProgramFileReader reader(TimerFormWeekText, QStringLiteral("weather"));
    const ProgramFileDecoded decoded = reader.decode(encoded, TimerSection::Saved);
    if (!BenchTiming::checkWork(state, decoded.ok, "the encode's bytes do not read back"))
        return;
    const CProgramData& made = s.data.program;
    const CProgramData& read = decoded.data.program;
    int items = 0;
    int samePaths = 0;
    for (int p = 0; p < made.GetPageCount() && p < read.GetPageCount(); ++p)
        for (int w = 0; w < made.GetWindowCount(p) && w < read.GetWindowCount(p); ++w)
            for (int i = 0; i < made.GetItemCount(p, w) && i < read.GetItemCount(p, w); ++i) {
                PlayItemRef before;
                PlayItemRef after;
                made.GetItem(before, p, w, i);
                read.GetItem(after, p, w, i);
                ++items;
                samePaths += before && after && before->load()->strPath == after->load()->strPath ? 1 : 0;
            }
    if (BenchTiming::checkCount(state, "items the encode's bytes read back to", itemsOf(decoded.data),
                                itemsOf(s.data)))
        BenchTiming::checkCount(state, "items read back with their own path", samePaths, items);
}

void BM_EncodeProgram(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"plain_loop", boundsFor(int(state.range(0))).encode};
    QByteArray encoded;
    const BenchTiming::Ratio timed =
        timeFreed<QByteArray, QByteArray>(state, goal, encodeOf(state, s, encoded),
                                          [&] { return plainSerialisationOf(s.data, s.bytes.size()); });
    checkEncoded(state, s, encoded);
    countItems(state, s, timed);
}

void BM_DecodeProgram(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"bounded_parse", boundsFor(int(state.range(0))).decode};
    const BenchTiming::Ratio timed = timeFreed<ProgramFileDecoded, bool>(
        state, goal, decodeOf(state, s.bytes, int(state.range(0))), parseOf(state, s.bytes));
    countItems(state, s, timed);
}

// The codecs grow with the program: their ratio to their baselines at fifty thousand items,
// over their ratio at a thousand, at most twice the highest figure measured, so one that grows
// faster than the program fails here (an encode that copied what it had written at each growth
// took about six times as long at fifty thousand items as the program's size explains). The
// small program's calls come in blocks of fifty, a large one's worth. Measured 1.02 - 1.28
// (encode: 0.75 - 1.00 before its records were stored as runs; the runs made it faster at both
// sizes, more so at the small one, where the large one's array still grows through memory) and
// 1.42 - 1.86 (decode, 1.17 - 1.53 here: it makes the large program's fifty thousand items in
// memory the parse does not touch).
constexpr BenchTiming::Goal kEncodeGrowthGoal{"ratio_at_1k", 1.75};
constexpr BenchTiming::Goal kDecodeGrowthGoal{"ratio_at_1k", 3.5};
constexpr int kSmallProgramsPerLarge = 50000 / 1000;

BenchTiming::Sized encodeAgainstPlainLoop(benchmark::State& state, const Sample& s, int block,
                                          QByteArray& encoded)
{
    return sized<QByteArray, QByteArray>(
        encodeOf(state, s, encoded), [&s] { return plainSerialisationOf(s.data, s.bytes.size()); }, block);
}

void BM_EncodeGrowsWithTheProgram(benchmark::State& state)
{
    QByteArray small;
    QByteArray large;
    const BenchTiming::Ratio grown =
        BenchTiming::timeGrowth(state, kEncodeGrowthGoal, "plain_loop",
                                encodeAgainstPlainLoop(state, sample(1000), kSmallProgramsPerLarge, small),
                                encodeAgainstPlainLoop(state, sample(50000), 1, large));
    checkEncoded(state, sample(1000), small);
    checkEncoded(state, sample(50000), large);
    state.counters["ns_item"] = grown.operationMs * 1e6 / 50000;
}

void BM_DecodeGrowsWithTheProgram(benchmark::State& state)
{
    const QByteArray& small = sample(1000).bytes;
    const QByteArray& large = sample(50000).bytes;
    const BenchTiming::Ratio grown = BenchTiming::timeGrowth(
        state, kDecodeGrowthGoal, "bounded_parse",
        sized<ProgramFileDecoded, bool>(decodeOf(state, small, 1000), parseOf(state, small),
                                        kSmallProgramsPerLarge),
        sized<ProgramFileDecoded, bool>(decodeOf(state, large, 50000), parseOf(state, large), 1));
    state.counters["ns_item"] = grown.operationMs * 1e6 / 50000;
}

// What the baselines of the whole commands do with the file: bytes written to a new file beside
// the target, synced, renamed over the target and the folder synced (the same work a save does
// to replace a file safely), and read back, as a plain program would. False when the bytes
// did not all reach the file.
bool writeBytesSynced(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    UniqueFd file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    const int fd = file.get();
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    const bool synced = ::fsync(fd) == 0;
    file.reset();
    if (done != bytes.size() || !synced || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    const UniqueFd folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && ::fsync(folder.get()) == 0;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Whole commands, each timed in one run against its baseline. A save waits for the disk, whose
// time varies from sync to sync: the median of twenty.
constexpr benchmark::IterationCount kCommandIterations = 20;

// Encoding and replacing the file on disk, against the encode's baseline (the same records
// serialised by the plain loop) written the same safe way: to a new file, synced and renamed
// (wall time: both wait for the disk). Against the write alone the figure was the encode's
// share of a sync, which a faster disk makes larger. Measured 0.78 - 1.43 (against the write
// alone 0.75 - 1.68); the bound is the save's goal.
constexpr BenchTiming::Goal kSaveGoal{"plain_save", 2.0};

// Every save must replace the file (a new one at the path after each), and the last one's
// bytes must read back to the program's items.
void BM_SaveProgramFile(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    const QString plain = dir.path() + QStringLiteral("/plain.bin");
    int markIndex = 0;
    FileReplacements saves(path);
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kSaveGoal,
        [&] {
            if (!ProgramFile::Save(path, s.data, TimerSection::Automatic, markIndex))
                state.SkipWithError("save failed");
            saves.look();
        },
        [&] {
            if (!writeBytesSynced(plain, plainSerialisationOf(s.data, s.bytes.size())))
                state.SkipWithError("the plain save failed");
        });
    BenchTiming::checkCount(state, "saves that replaced the file", saves.count(), double(state.iterations()));
    const ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, markIndex);
    if (BenchTiming::checkWork(state, load.status == ProgramFile::Status::Loaded,
                               "the saved file does not open"))
        BenchTiming::checkCount(state, "items read back from the saved file", itemsOf(load.data),
                                double(state.range(0)));
    countItems(state, s, timed);
}

// Reading it back into a fresh program (its items' records checked, not built), against reading
// the same bytes as a plain program would and parsing them as the decode's baseline does.
void BM_OpenProgramFile(benchmark::State& state)
{
    const Sample& s = sample(int(state.range(0)));
    const BenchTiming::Goal goal{"plain_read_and_parse", boundsFor(int(state.range(0))).open};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.pro");
    int markIndex = 0;
    if (!ProgramFile::Save(path, s.data, TimerSection::Automatic, markIndex)) {
        state.SkipWithError("the file to open could not be saved");
        return;
    }
    const BenchTiming::Ratio timed = timeFreed<ProgramFile::Load, bool>(
        state, goal,
        [&] {
            ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, markIndex);
            if (BenchTiming::checkWork(state, load.status == ProgramFile::Status::Loaded, "open failed"))
                BenchTiming::checkCount(state, "items opened", itemsOf(load.data), double(state.range(0)));
            return load;
        },
        [&] {
            const QByteArray bytes = readBytes(path);
            return parseOf(state, bytes)();
        });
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
BENCHMARK(BM_DecodeGrowsWithTheProgram)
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
