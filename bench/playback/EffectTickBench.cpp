// One tick of each text effect (advance, draw the step, present the frame) on a full-HD
// and a 256 x 64 window, reported as a ratio to one plain copy of a surface of the same
// size timed alternately in the same run (counter "x_copy"). Target: every tick within 3x.
#include "CoordinatePicture.h"
#include "EffectDriver.h"
#include "TextEffectTable.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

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
    driver.play(effect);
    CShowTextDlg& window = driver.window();
    // Partway through the entry, so every tick draws a moving step: a quarter of the
    // shorter side is midway for the effects that run over half of it.
    const int midway = std::min(width, height) / 4;

    const Surface source(driver.window().state().m_dcPage.image().copy());
    Surface target(width, height);

    using Clock = std::chrono::steady_clock;
    double tickSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        target.copyFrom(0, 0, width, height, source, 0, 0);
        benchmark::ClobberMemory();
        copySeconds += std::chrono::duration<double>(Clock::now() - start).count();

        window.state().m_nPos = midway - 1;
        start = Clock::now();
        window.onTimer(CShowTextDlg::kFrameTimer);
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        tickSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["x_copy"] = copySeconds > 0 ? tickSeconds / copySeconds : 0;
}

void effectArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        for (const auto& size : {std::pair{1920, 1080}, std::pair{256, 64}})
            benchmark->Args({effect.id, size.first, size.second});
    benchmark->ArgNames({"effect", "width", "height"});
    benchmark->UseManualTime();
}

BENCHMARK(effectTick)->Apply(effectArguments);

} // namespace
