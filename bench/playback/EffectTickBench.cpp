// One tick of each text effect (advance, draw the step, present the frame) and of each
// effect-file mode on a 4K, a full-HD and a 256 x 64 window, reported as a ratio to one
// plain copy of a surface of the same size timed alternately in the same run: "x_copy", in
// the thread's own processor time, which the other work of a loaded machine hardly moves,
// and "x_copy_mean", in wall time. The item's first tick is timed apart from the steady
// ones, in a window that played an item before, as windows play item after item (counter
// "first_x_tick", its ratio to the median steady tick in thread time). Bounds on "x_copy": every steady tick
// within 3x on the full-HD and 4K windows and within 5x on the small one (where the tick's
// fixed costs weigh more), and the first tick on the 4K window within 3 steady ticks
// ("first_x_tick"); a tick beyond its bound is reported as an error, and the run exits
// with 1.
// The colour wheel's map of sectors (mode 5005), made anew for every new wheel at its first
// tick, is timed on its own on the 4K window against one copy ("wheelMap", "x_copy", bound 3).
// The first item of a new 4K window, as a play worker starts it on the output window, is
// timed from the window's creation to its first tick presented ("firstItem"): in
// milliseconds and as copies of a 4K surface timed alternately (bound: 100 ms, 30 copies).
#include "ControlObject.h"
#include "CoordinatePicture.h"
#include "DrawingObjects.h"
#include "EffectDriver.h"
#include "EffectFileFixture.h"
#include "RotateWheelMap.h"
#include "TextCodec.h"
#include "TextEffectTable.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

namespace {

constexpr int kEffectFileId = 4200;
// Every run has this many iterations: one run per row, so the bound is checked on a run of
// a known length, never on the short runs that would otherwise size the iteration count.
constexpr int kIterations = 200;

// The most an item's first tick may cost on a 4K window, in steady ticks of the same item:
// what the first tick makes once (pictures, caches) is paid for where a frame is due.
constexpr double kFirstTickBound = 3.0;
constexpr int kFirstTickBoundArea = 3840 * 2160;

// The most a steady tick may cost, in surface copies of the window's size.
double boundFor(int width, int height)
{
    return width * height >= 1920 * 1080 ? 3.0 : 5.0;
}

// Where each tick starts: partway through the entry, so every tick draws a moving step.
int positionFor(int id, int width, int height)
{
    if (id >= 4039 && id <= 4041)
        return 1; // a mosaic draws the same at every position before its end
    if (id == 4045 || id == 4046)
        return 20; // a chessboard grows over 32 pixels
    // A quarter of the shorter side is midway for the effects that run over half of it;
    // the fades run over 255.
    return std::min(std::min(width, height) / 4, 128);
}

double median(std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Seconds the calling thread has run: a loaded machine that takes the processor away from
// the loop does not change it.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// An item played and shown for a tick before the measured one, as in a window's list.
void playItemBefore(EffectDriver& driver, const WINDOWEFFECTBLOCK& effect)
{
    driver.play(effect);
    driver.tick();
}

// The item is started (its pictures made, its content drawn: "start_ms", and its ratio to
// the mean steady tick "start_x_tick"), and its first tick is timed on its own against one
// copy ("first_tick_ms", "first_x_copy") and, in thread time, against the median steady
// tick ("first_x_tick").
// Then each iteration times a block of copies and a block of as many ticks, each tick a
// step after the one before it (from `position` on, back and forth over two steps), so
// every tick draws and presents a new frame. A block is one tick on a large window and 16
// on a small one, where the clock's own cost would otherwise weigh. "x_copy": the median
// block's thread time over the median copy block's; "x_copy_mean": the ratio of the summed
// wall times. An iteration's time is its tick block's.
void measureTicks(benchmark::State& state, EffectDriver& driver, const WINDOWEFFECTBLOCK& item, int width,
                  int height, int position)
{
    CShowTextDlg& window = driver.window();
    const Surface source(window.state().m_dcPage.image().copy());
    Surface target(width, height);

    using Clock = std::chrono::steady_clock;
    const auto tickAt = [&](int step) {
        TextEffectState& effect = window.state();
        effect.m_nPos = step - 1;
        effect.m_bExitPhase = 0;
        effect.m_nHoldCount = 0;
        window.onTimer(CShowTextDlg::kFrameTimer);
        benchmark::ClobberMemory();
    };
    const auto copy = [&] {
        target.copyFrom(0, 0, width, height, source, 0, 0);
        benchmark::ClobberMemory();
    };
    const auto secondsOf = [](auto&& operation) {
        const auto start = Clock::now();
        operation();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };

    const double firstCopy = secondsOf(copy);
    const double start = secondsOf([&] { driver.play(item); });
    const double firstTickCpuStart = threadCpuSeconds();
    const double firstTick = secondsOf([&] { tickAt(position); });
    const double firstTickCpu = threadCpuSeconds() - firstTickCpuStart;
    const int block = width * height >= 512 * 512 ? 1 : 16;
    std::vector<double> tickCpu;
    std::vector<double> copyCpu;
    tickCpu.reserve(1 << 16);
    copyCpu.reserve(1 << 16);
    double tickSeconds = 0;
    double copySeconds = 0;
    int step = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        copySeconds += secondsOf([&] {
            for (int i = 0; i < block; ++i)
                copy();
        });
        const double cpuBetween = threadCpuSeconds();
        const double seconds = secondsOf([&] {
            for (int i = 0; i < block; ++i, ++step)
                tickAt(position + 1 - step % 2);
        });
        copyCpu.push_back(cpuBetween - cpuStart);
        tickCpu.push_back(threadCpuSeconds() - cpuBetween);
        tickSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double medianCopy = median(copyCpu);
    const double medianTick = median(tickCpu) / block;
    const double ratio = medianCopy > 0 ? median(tickCpu) / medianCopy : 0;
    const double firstRatio = medianTick > 0 ? firstTickCpu / medianTick : 0;
    state.counters["x_copy"] = ratio;
    state.counters["x_copy_mean"] = copySeconds > 0 ? tickSeconds / copySeconds : 0;
    state.counters["first_tick_ms"] = firstTick * 1e3;
    state.counters["first_x_copy"] = firstCopy > 0 ? firstTick / firstCopy : 0;
    state.counters["first_x_tick"] = firstRatio;
    const double ticks = double(state.iterations()) * block;
    state.counters["start_ms"] = start * 1e3;
    state.counters["start_x_tick"] = tickSeconds > 0 ? start * ticks / tickSeconds : 0;
    const double bound = boundFor(width, height);
    char why[96];
    if (ratio > bound) {
        std::snprintf(why, sizeof why, "a tick costs %.2f copies, beyond the bound of %.0f", ratio, bound);
        state.SkipWithError(why);
    } else if (width * height >= kFirstTickBoundArea && firstRatio > kFirstTickBound) {
        std::snprintf(why, sizeof why, "the first tick costs %.2f ticks, beyond the bound of %.0f",
                      firstRatio, kFirstTickBound);
        state.SkipWithError(why);
    }
}

void effectTick(benchmark::State& state)
{
    const int id = int(state.range(0));
    const int width = int(state.range(1));
    const int height = int(state.range(2));

    EffectDriver driver(QSize(width, height));
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = 4003;
    effect.hPicture = CoordinatePicture::make(std::min(width, 254), std::min(height, 254));
    effect.bBackPicture = 1;
    effect.nPictureMode = 1;
    effect.nPictureFit = 2;
    effect.nSpeed = 100;
    effect.nStay = 3;
    playItemBefore(driver, effect);
    measureTicks(state, driver, effect, width, height, positionFor(id, width, height));
}

// An effect file of the designer's defaults (band width 10, five key colours) in one mode,
// long enough never to end; frame 50 of it.
void effectFileTick(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int width = int(state.range(1));
    const int height = int(state.range(2));

    EffectFileFixture::EffFixture file;
    file.mode = mode;
    file.frameCount = std::numeric_limits<std::int32_t>::max();
    file.angle = mode == 5000 ? 0.78539816 : 0; // the move at 45 degrees
    file.altShape4 = 1;
    file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.eff"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes()) < 0) {
        state.SkipWithError("the effect file could not be written");
        return;
    }
    out.close();

    EffectDriver driver(QSize(width, height));
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = kEffectFileId;
    effect.nSpeed = 60;
    driver.window().SetFileName(path);
    playItemBefore(driver, effect);
    measureTicks(state, driver, effect, width, height, 50);
}

// The most a new wheel's map may cost on a 4K window, in surface copies of its size.
constexpr double kWheelMapBound = 3.0;
constexpr int kWheelMapIterations = 60;

// Each iteration times one copy of a 4K surface and the making of a new wheel map of the
// designer's band width (10), its direction turned each time; "x_copy" is the median map's
// thread time over the median copy's.
void wheelMap(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const Surface source(width, height);
    Surface target(width, height);
    std::vector<double> mapCpu;
    std::vector<double> copyCpu;
    // The thread's first map, as a window's first wheel makes it, apart from the others.
    const double firstStart = threadCpuSeconds();
    {
        const RotateWheelMap first({QSize(width, height), QImage::Format_RGB32, 1, 9, false});
        benchmark::DoNotOptimize(&first);
    }
    const double firstMap = threadCpuSeconds() - firstStart;
    bool clockwise = false;
    for (auto _ : state) {
        const double copyStart = threadCpuSeconds();
        target.copyFrom(0, 0, width, height, source, 0, 0);
        benchmark::ClobberMemory();
        const double mapStart = threadCpuSeconds();
        const RotateWheelMap map({QSize(width, height), QImage::Format_RGB32, 1, 10, clockwise});
        benchmark::DoNotOptimize(&map);
        const double mapEnd = threadCpuSeconds();
        copyCpu.push_back(mapStart - copyStart);
        mapCpu.push_back(mapEnd - mapStart);
        state.SetIterationTime(mapEnd - mapStart);
        clockwise = !clockwise;
    }
    const double medianCopy = median(copyCpu);
    const double ratio = medianCopy > 0 ? median(mapCpu) / medianCopy : 0;
    state.counters["x_copy"] = ratio;
    state.counters["map_ms"] = median(mapCpu) * 1e3;
    state.counters["first_x_copy"] = medianCopy > 0 ? firstMap / medianCopy : 0;
    if (ratio > kWheelMapBound) {
        char why[96];
        std::snprintf(why, sizeof why, "a new wheel map costs %.2f copies, beyond the bound of %.0f", ratio,
                      kWheelMapBound);
        state.SkipWithError(why);
    }
}

// The items whose first tick in a new window is timed: a picture (as the ticks above play
// it), a line of text in a large font, the same on a see-through window, an analogue clock
// and an effect file of the colour wheel.
enum class FirstItem
{
    Picture,
    Text,
    SeeThroughText,
    Clock,
    EffectFile,
};

constexpr int kFirstItemWidth = 3840;
constexpr int kFirstItemHeight = 2160;
constexpr int kFirstItemIterations = 5;
// The most a new window's first item may take from the window's creation to its first tick
// presented: 100 ms, in copies of a 4K surface timed in the same run in the thread's own
// processor time (page faults included). Where the bound was set such a copy took some
// 3.3 ms of it.
constexpr double kFirstItemBound = 30.0;

WINDOWATTRIBUTE firstItemRecord(FirstItem kind, int id, const QString& effectFile)
{
    WINDOWATTRIBUTE record{};
    record.rcWindow = RECT{0, 0, kFirstItemWidth, kFirstItemHeight};
    record.nKind = 1;
    record.textBlock.rcContent = record.rcWindow;
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    effect.nEffect = id;
    effect.nExitEffect = 4003;
    effect.crText = 0xFFFFFF;
    effect.nSpeed = 100;
    effect.nStay = 3;
    switch (kind) {
    case FirstItem::Picture:
        effect.hPicture = CoordinatePicture::make(254, 254);
        effect.bBackPicture = 1;
        effect.nPictureMode = 1;
        effect.nPictureFit = 2;
        break;
    case FirstItem::Text:
    case FirstItem::SeeThroughText: {
        LogFont font;
        font.lfHeight = -kFirstItemHeight / 4;
        effect.hFont = DrawingObjects::createFont(font);
        TextCodec::toFixed(QStringLiteral("Opening today 今日开业"), effect.szText);
        effect.nPictureMode = 2;
        effect.nTextKind = 3;
        effect.bTransparent = kind == FirstItem::SeeThroughText;
        break;
    }
    case FirstItem::Clock:
        effect.nPictureMode = 1;
        effect.nSpeed = 500;
        effect.acrClockColors[0] = 0xFFFFFF;
        effect.acrClockColors[2] = 0x0000FF;
        effect.acrClockColors[3] = 0x00FF00;
        effect.acrClockColors[4] = 0xFF0000;
        break;
    case FirstItem::EffectFile:
        TextCodec::toFixed(effectFile, record.textBlock.szFile);
        effect.nSpeed = 60;
        break;
    }
    return record;
}

// Each iteration times one copy of a 4K surface, then a new control object creating its
// window with the item on a 4K host and playing it ("start_ms"), and the first tick of the
// window's frame timer, presented into the host ("first_tick_ms"); the window is then
// destroyed. "x_copy": the median over the iterations of start and first tick over the
// copy, both in thread time; "copy_ms" the median copy in wall time; "worst_ms": the
// slowest iteration's start and first tick.
void firstItem(benchmark::State& state)
{
    const auto kind = FirstItem(state.range(0));
    const int id = int(state.range(1));
    QTemporaryDir folder;
    QString effectFile;
    if (kind == FirstItem::EffectFile) {
        EffectFileFixture::EffFixture file;
        file.mode = 5005;
        file.frameCount = std::numeric_limits<std::int32_t>::max();
        file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        effectFile = QDir(folder.path()).filePath(QStringLiteral("wheel.eff"));
        QFile out(effectFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes()) < 0) {
            state.SkipWithError("the effect file could not be written");
            return;
        }
    }
    const std::shared_ptr<WindowHost> host = WindowHost::create(QSize(kFirstItemWidth, kFirstItemHeight));
    const Surface source(kFirstItemWidth, kFirstItemHeight);
    Surface target(kFirstItemWidth, kFirstItemHeight);
    std::vector<double> ratios;
    std::vector<double> copies;
    std::vector<double> starts;
    std::vector<double> ticks;
    double worst = 0;
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    for (auto _ : state) {
        const WINDOWATTRIBUTE record = firstItemRecord(kind, id, effectFile);
        double cpu = threadCpuSeconds();
        auto at = Clock::now();
        target.copyFrom(0, 0, kFirstItemWidth, kFirstItemHeight, source, 0, 0);
        benchmark::ClobberMemory();
        const double copy = msSince(at);
        const double copyCpu = threadCpuSeconds() - cpu;
        cpu = threadCpuSeconds();
        at = Clock::now();
        auto control = std::make_unique<CControlObject>();
        control->CreateOneControl(host->handle(), currentThreadId(), record);
        control->Play(record);
        const double start = msSince(at);
        at = Clock::now();
        sendMessage(control->GetSafeHwnd(), WM_TIMER, CShowTextDlg::kFrameTimer, 0);
        const double tick = msSince(at);
        const double itemCpu = threadCpuSeconds() - cpu;
        control.reset();
        ratios.push_back(copyCpu > 0 ? itemCpu / copyCpu : 0);
        copies.push_back(copy);
        starts.push_back(start);
        ticks.push_back(tick);
        worst = std::max(worst, start + tick);
        state.SetIterationTime((start + tick) / 1e3);
    }
    host->close();
    const double ratio = median(ratios);
    state.counters["x_copy"] = ratio;
    state.counters["start_ms"] = median(starts);
    state.counters["first_tick_ms"] = median(ticks);
    state.counters["copy_ms"] = median(copies);
    state.counters["worst_ms"] = worst;
    if (ratio > kFirstItemBound) {
        char why[160];
        std::snprintf(
            why, sizeof why,
            "a new window's first item costs %.1f copies (start %.1f ms, first tick %.1f ms), beyond "
            "the bound of %.0f",
            ratio, median(starts), median(ticks), kFirstItemBound);
        state.SkipWithError(why);
    }
}

void firstItemArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id != kEffectFileId)
            benchmark->Args({int(FirstItem::Picture), effect.id});
    benchmark->Args({int(FirstItem::Text), 4001});
    benchmark->Args({int(FirstItem::SeeThroughText), 4001});
    benchmark->Args({int(FirstItem::Clock), 4104});
    benchmark->Args({int(FirstItem::EffectFile), kEffectFileId});
    benchmark->ArgNames({"item", "effect"});
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFirstItemIterations);
}

const std::pair<int, int> kSizes[] = {{3840, 2160}, {1920, 1080}, {256, 64}};

void effectArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id != kEffectFileId)
            for (const auto& size : kSizes)
                benchmark->Args({effect.id, size.first, size.second});
    benchmark->ArgNames({"effect", "width", "height"});
    benchmark->UseManualTime()->Iterations(kIterations);
}

void modeArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int mode = 5000; mode <= 5006; ++mode)
        for (const auto& size : kSizes)
            benchmark->Args({mode, size.first, size.second});
    benchmark->ArgNames({"mode", "width", "height"});
    benchmark->UseManualTime()->Iterations(kIterations);
}

BENCHMARK(effectTick)->Apply(effectArguments);
BENCHMARK(effectFileTick)->Apply(modeArguments);
BENCHMARK(firstItem)->Apply(firstItemArguments);
BENCHMARK(wheelMap)
    ->Args({3840, 2160})
    ->ArgNames({"width", "height"})
    ->UseManualTime()
    ->Iterations(kWheelMapIterations);

} // namespace
