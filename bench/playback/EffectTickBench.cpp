// One tick of each text effect (advance, draw the step, present the frame) and of each
// effect-file mode on a 4K, a full-HD and a 256 x 64 window, reported as a ratio to one
// plain copy of a surface of the same size timed alternately in the same run (counter
// "x_copy"); the item's first tick apart from the steady ones, in a window that played an
// item before, as windows play item after item (counter "first_x_tick", its ratio to the
// mean steady tick). Targets: every steady tick within 3x a copy, every first tick within
// 3x a steady tick.
#include "CoordinatePicture.h"
#include "EffectDriver.h"
#include "EffectFileFixture.h"
#include "TextEffectTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr int kEffectFileId = 4200;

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

// An item played and shown for a tick before the measured one, as in a window's list.
void playItemBefore(EffectDriver& driver, const WINDOWEFFECTBLOCK& effect)
{
    driver.play(effect);
    driver.tick();
}

// The item is started (its pictures made, its content drawn: "start_ms", and its ratio to
// the mean steady tick "start_x_tick"), and its first tick is timed on its own against one
// copy ("first_tick_ms", "first_x_copy") and against the mean steady tick ("first_x_tick");
// then the window ticks `state.iterations()` times, each a step after the one before it
// (from `position` on, back and forth over two steps), so every tick draws and presents a
// new frame, against a surface copy ("x_copy").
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
        const auto start = Clock::now();
        window.onTimer(CShowTextDlg::kFrameTimer);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto copy = [&] {
        const auto start = Clock::now();
        target.copyFrom(0, 0, width, height, source, 0, 0);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };

    const double firstCopy = copy();
    const auto startAt = Clock::now();
    driver.play(item);
    const double start = std::chrono::duration<double>(Clock::now() - startAt).count();
    const double firstTick = tickAt(position);
    double tickSeconds = 0;
    double copySeconds = 0;
    int step = 0;
    for (auto _ : state) {
        copySeconds += copy();
        const double seconds = tickAt(position + 1 - step % 2);
        ++step;
        tickSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["x_copy"] = copySeconds > 0 ? tickSeconds / copySeconds : 0;
    state.counters["first_tick_ms"] = firstTick * 1e3;
    state.counters["first_x_copy"] = firstCopy > 0 ? firstTick / firstCopy : 0;
    state.counters["first_x_tick"] =
        tickSeconds > 0 ? firstTick * double(state.iterations()) / tickSeconds : 0;
    state.counters["start_ms"] = start * 1e3;
    state.counters["start_x_tick"] = tickSeconds > 0 ? start * double(state.iterations()) / tickSeconds : 0;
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

const std::pair<int, int> kSizes[] = {{3840, 2160}, {1920, 1080}, {256, 64}};

void effectArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id != kEffectFileId)
            for (const auto& size : kSizes)
                benchmark->Args({effect.id, size.first, size.second});
    benchmark->ArgNames({"effect", "width", "height"});
    benchmark->UseManualTime();
}

void modeArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int mode = 5000; mode <= 5006; ++mode)
        for (const auto& size : kSizes)
            benchmark->Args({mode, size.first, size.second});
    benchmark->ArgNames({"mode", "width", "height"});
    benchmark->UseManualTime();
}

BENCHMARK(effectTick)->Apply(effectArguments);
BENCHMARK(effectFileTick)->Apply(modeArguments);

} // namespace
