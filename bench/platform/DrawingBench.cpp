// Copies and blends of full-HD surfaces, and the composition of 16 hosted windows, each
// reported as a ratio to a memcpy of one full-HD frame measured in the same run (counter
// "x_memcpy"). Targets: plain copy within 1.5x, blends within 4x, composition of 16
// full-size windows under 8 ms.
#include "HostedWindow.h"
#include "MemcpyRatio.h"
#include "Surface.h"
#include "WindowHost.h"


#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Surface pattern(int width, int height, Surface::Format format = Surface::Format::Opaque)
{
    Surface s(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.setPixel(x, y, 0xFF000000u | std::uint32_t((x * 7) ^ (y * 13)) * 0x010101u);
    return s;
}

constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;

void plainCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight);
    Surface target(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes, [&] { target.copyFrom(0, 0, kWidth, kHeight, source, 0, 0); });
}

void stretchedCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth / 2 + 7, kHeight / 2 + 3);
    Surface target(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes,
                         [&] { target.stretchFrom(QRect(0, 0, kWidth, kHeight), source, source.rect()); });
}

void keyedCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight);
    Surface target(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes, [&] {
        target.keyedCopyFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), 0);
    });
}

void constantAlphaBlend(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight);
    Surface target = pattern(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes, [&] {
        target.blendFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), BlendFunction{128, false});
    });
}

void perPixelAlphaBlend(benchmark::State& state)
{
    // Every alpha from 0 to 255 across each row, so no run takes a shortcut.
    Surface source(kWidth, kHeight, Surface::Format::PremultipliedArgb);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t alpha = std::uint32_t(x + y) & 0xFF;
            source.setPixel(x, y, (alpha << 24) | (alpha / 2) * 0x010101u);
        }
    Surface target = pattern(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes, [&] {
        target.blendFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), BlendFunction{255, true});
    });
}

// 16 hosted windows that have each presented a frame; `tiled` lays them out 4 x 4,
// otherwise each covers the whole host.
void composition(benchmark::State& state, PresentMode mode, bool tiled)
{
    auto host = WindowHost::create(QSize(kWidth, kHeight));
    const Surface content = pattern(kWidth, kHeight);
    std::vector<std::unique_ptr<HostedWindow>> windows;
    for (int i = 0; i < 16; ++i) {
        const QRect rect = tiled ? QRect((i % 4) * kWidth / 4, (i / 4) * kHeight / 4, kWidth / 4, kHeight / 4)
                                 : QRect(0, 0, kWidth, kHeight);
        windows.push_back(HostedWindow::create(host->handle(), rect));
        windows.back()->setVisible(true);
        windows.back()->surface().copyFrom(0, 0, rect.width(), rect.height(), content, 0, 0);
        windows.back()->present(mode, 0);
    }
    Surface target(kWidth, kHeight);
    measureAgainstMemcpy(state, kFrameBytes, [&] { host->compose(target); });
    windows.clear();
    host->close();
}

void composeFullSizeOpaque(benchmark::State& state)
{
    composition(state, PresentMode::Opaque, false);
}

void composeFullSizeKeyed(benchmark::State& state)
{
    composition(state, PresentMode::ColourKey, false);
}

void composeTiledOpaque(benchmark::State& state)
{
    composition(state, PresentMode::Opaque, true);
}

} // namespace

BENCHMARK(plainCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stretchedCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(keyedCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(constantAlphaBlend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(perPixelAlphaBlend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(composeFullSizeOpaque)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(composeFullSizeKeyed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(composeTiledOpaque)->UseManualTime()->Unit(benchmark::kMillisecond);
