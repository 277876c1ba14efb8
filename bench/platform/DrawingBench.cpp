// Copies and blends of full-HD surfaces, and the composition of 16 hosted windows, each
// timed against a memcpy of one full-HD frame (8 MB) in the same run (counter "x_memcpy").
// Each case's bound stands next to it; a run beyond its bound is reported as an error and
// the program exits with 1. So is a run whose drawing did not happen: the copies and the
// compositions of unchanging windows must leave the pixels they make, the blends must have
// turned the target into what they make of it, and every frame a changing window presents must
// show in the next composition.
#include "BenchPixels.h"
#include "BenchTiming.h"
#include "HostedWindow.h"
#include "Surface.h"
#include "WindowHost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// `other` gives another picture of the same kind.
Surface pattern(int width, int height, Surface::Format format = Surface::Format::Opaque, bool other = false)
{
    Surface s(width, height, format);
    const int xStep = other ? 5 : 7;
    const int yStep = other ? 11 : 13;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.setPixel(x, y, 0xFF000000u | std::uint32_t((x * xStep) ^ (y * yStep)) * 0x010101u);
    return s;
}

// Pixels whose colour differs between the two (of one size).
qint64 differing(const Surface& one, const Surface& other)
{
    return BenchPixels::differingBetween(one.image(), other.image(), one.rect());
}

constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;

using BenchTiming::Clock;
using BenchTiming::Goal;

// The baseline of every case: a memcpy of one full-HD frame between two buffers of its own.
class FrameCopy
{
public:
    void operator()()
    {
        std::memcpy(m_to.data(), m_from.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }

private:
    std::vector<char> m_from = std::vector<char>(kFrameBytes, 1);
    std::vector<char> m_to = std::vector<char>(kFrameBytes, 0);
};

// The copies and blends compute only: both sides are timed in the thread's processor time.
constexpr benchmark::IterationCount kCopyIterations = 200;

BenchTiming::Ratio againstMemcpy(benchmark::State& state, const Goal& goal,
                                 const std::function<void()>& operation, Clock clock = Clock::ThreadCpu,
                                 std::function<void()> prepare = {})
{
    FrameCopy memcpyFrame;
    BenchTiming::Timing timing;
    timing.clock = clock;
    timing.prepare = std::move(prepare);
    return BenchTiming::timeAgainst(
        state, goal, operation, [&memcpyFrame] { memcpyFrame(); }, timing);
}

// Measured 1.14 - 1.15; the bound is the copy's goal.
constexpr Goal kPlainCopyGoal{"memcpy", 1.5};

void plainCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight);
    Surface target(kWidth, kHeight);
    againstMemcpy(state, kPlainCopyGoal, [&] { target.copyFrom(0, 0, kWidth, kHeight, source, 0, 0); });
    BenchTiming::checkCount(state, "pixels that differ from the source after the copy",
                            double(differing(target, source)), 0);
}

// A quarter-size source stretched over the whole frame. Measured 1.26 - 1.30;
// bound at about twice that.
constexpr Goal kStretchedCopyGoal{"memcpy", 2.5};

void stretchedCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth / 2 + 7, kHeight / 2 + 3);
    Surface target(kWidth, kHeight);
    againstMemcpy(state, kStretchedCopyGoal,
                  [&] { target.stretchFrom(QRect(0, 0, kWidth, kHeight), source, source.rect()); });
    // Each pixel takes the source pixel under its centre.
    qint64 stretched = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            stretched += target.pixel(x, y) == source.pixel((2 * x + 1) * source.width() / (2 * kWidth),
                                                            (2 * y + 1) * source.height() / (2 * kHeight))
                             ? 1
                             : 0;
    BenchTiming::checkCount(state, "pixels that took the source pixel under their centre", double(stretched),
                            double(kWidth) * kHeight);
}

// Measured 1.02; bound at twice that.
constexpr Goal kKeyedCopyGoal{"memcpy", 2.0};

void keyedCopy(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight);
    Surface target(kWidth, kHeight);
    againstMemcpy(state, kKeyedCopyGoal,
                  [&] { target.keyedCopyFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), 0); });
    // Where the source holds the key (black) the blank target stays black: the same colour.
    BenchTiming::checkCount(state, "pixels that differ from the source after the keyed copy",
                            double(differing(target, source)), 0);
}

// Blends: the bound is their goal. Measured 1.18 - 1.76 (constant alpha) and 1.44 - 2.01 (per
// pixel), pinned to two processors, alone and with a second copy beside it.
constexpr Goal kBlendGoal{"memcpy", 4.0};

// Half of the source over the target again and again: each blend halves the difference,
// rounded to nearest, so after a few of them the target is the source.
void constantAlphaBlend(benchmark::State& state)
{
    const Surface source = pattern(kWidth, kHeight, Surface::Format::Opaque, true);
    Surface target = pattern(kWidth, kHeight);
    againstMemcpy(state, kBlendGoal, [&] {
        target.blendFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), BlendFunction{128, false});
    });
    BenchTiming::checkCount(state, "pixels that differ from the source after the blends",
                            double(differing(target, source)), 0);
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
    againstMemcpy(state, kBlendGoal, [&] {
        target.blendFrom(QRect(0, 0, kWidth, kHeight), source, source.rect(), BlendFunction{255, true});
    });
    // Every blend darkens the target towards the source's greys where the source is not clear.
    const qint64 changed = differing(target, pattern(kWidth, kHeight));
    state.counters["changed_pixels"] = double(changed);
    BenchTiming::checkWork(state, changed > 0, "the blends left the target as it was");
}

// The compositions' bounds are set in milliseconds and checked as the ratio they are to the
// memcpy of one full-HD frame: on the machine the bounds were set on (8 cores, a shared build
// running) that memcpy took about 0.45 ms between the changes of one window, and about 0.8 ms
// after 16 new full frames had passed through the caches: 0.3 ms is then 0.65 memcpy, and
// 8 ms is 10. A composition only computes on the calling thread, so both sides are timed in
// its processor time, as the copies are: in wall time a machine whose two processors other
// programs share counted their time as the composition's (10.3 memcpy where it took 4.8).
constexpr Goal kFullFramesGoal{"memcpy", 10.0}; // 8 ms: 16 full-size windows
constexpr Goal kOneChangeGoal{"memcpy", 0.65};  // 0.3 ms: one window's changed line or row

constexpr benchmark::IterationCount kChangeIterations = 1000;
constexpr benchmark::IterationCount kFullFramesIterations = 100;

// 16 hosted windows that have each presented a frame; `tiled` lays them out 4 x 4,
// otherwise each covers the whole host. Bound: 8 ms.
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
    againstMemcpy(
        state, kFullFramesGoal, [&] { host->compose(target); }, Clock::ThreadCpu);
    windows.clear();
    host->close();
    // Each window shows its content's top-left part, the top window over the others; the
    // colour-keyed content's key pixels are black, as the background under them.
    qint64 wrong = 0;
    const int tileWidth = tiled ? kWidth / 4 : kWidth;
    const int tileHeight = tiled ? kHeight / 4 : kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += target.colourAt(x, y) != content.colourAt(x % tileWidth, y % tileHeight) ? 1 : 0;
    BenchTiming::checkCount(state, "pixels that do not show the windows' content", double(wrong), 0);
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

// 16 colour-keyed windows over the whole host, each showing a line of text (a box of
// 1200 x 48 pixels at its own height) on the key colour, over a kept scene. Each iteration
// one window presents a frame in which `rows` rows of its text changed, and the host
// recomposes what changed: the present marks only the changed rows, so that is a band of
// those rows through the scene and all 16 layers. Only the compose is timed.
void composeKeyedChange(benchmark::State& state, int rows)
{
    constexpr COLORREF kKey = 0x000000;
    auto host = WindowHost::create(QSize(kWidth, kHeight));
    const Surface scene = pattern(kWidth, kHeight);
    std::vector<std::unique_ptr<HostedWindow>> windows;
    for (int i = 0; i < 16; ++i) {
        windows.push_back(HostedWindow::create(host->handle(), QRect(0, 0, kWidth, kHeight)));
        windows.back()->setVisible(true);
        windows.back()->surface().fill(kKey);
        windows.back()->surface().fillRect(QRect(100 + 20 * i, 20 + 64 * i, 1200, 48), 0x00FFFF);
        windows.back()->present(PresentMode::ColourKey, kKey);
    }
    Surface target(kWidth, kHeight);
    host->compose(target, QRegion(target.rect()), &scene);
    host->takeDamage();
    int tick = 0;
    // The changes the compositions showed: the first pixel of the rows that changed, checked
    // before the next change.
    int shown = 0;
    const auto changedAt = [](int change) {
        return QPoint(100 + 20 * (change % 16), 20 + 64 * (change % 16));
    };
    const auto colourOf = [](int change) -> COLORREF { return (change / 16) % 2 ? 0x00FF00 : 0x0000FF; };
    const auto lookAtLastChange = [&] {
        if (tick > 0)
            shown += target.colourAt(changedAt(tick - 1).x(), changedAt(tick - 1).y()) == colourOf(tick - 1)
                         ? 1
                         : 0;
    };
    againstMemcpy(
        state, kOneChangeGoal, [&] { host->compose(target, host->takeDamage(), &scene); }, Clock::ThreadCpu,
        [&] {
            lookAtLastChange();
            HostedWindow& changing = *windows[std::size_t(tick % 16)];
            changing.surface().fillRect(QRect(changedAt(tick), QSize(1200, rows)), colourOf(tick));
            changing.present(PresentMode::ColourKey, kKey);
            ++tick;
        });
    lookAtLastChange();
    windows.clear();
    host->close();
    BenchTiming::checkCount(state, "changes shown by the compositions", shown, tick);
}

// A line of text changes (48 rows). Bound: 0.3 ms.
void composeKeyedOneChanges(benchmark::State& state)
{
    composeKeyedChange(state, 48);
}

// One row of a line of text changes. Bound: 0.3 ms.
void composeKeyedOneRowChanges(benchmark::State& state)
{
    composeKeyedChange(state, 1);
}

// Colour-keyed windows over the whole host, over a kept scene, each frame with key pixels
// in every row: window i of n (0 the lowest) is the key over the columns left of its own
// band, i * width / n on, and in the last column, so every window shows its band through
// all those above it and the scene shows in the last column. Each iteration every window
// presents a new frame (its band's colour turns), and the host recomposes the whole of
// it: n layers of full size, each a new frame. Only the compose is timed. Target: 16
// windows under 8 ms, and 64 within four times that.
void composeKeyedFullFrames(benchmark::State& state)
{
    constexpr COLORREF kKey = 0x000000;
    const int count = int(state.range(0));
    auto host = WindowHost::create(QSize(kWidth, kHeight));
    const Surface scene = pattern(kWidth, kHeight);
    std::vector<std::unique_ptr<HostedWindow>> windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(HostedWindow::create(host->handle(), QRect(0, 0, kWidth, kHeight)));
        windows.back()->setVisible(true);
    }
    Surface target(kWidth, kHeight);
    int tick = 0;
    // 64 windows may take four times what 16 take.
    const Goal goal{"memcpy", kFullFramesGoal.bound * count / 16};
    const auto colourOf = [](int frame) -> COLORREF { return frame % 2 ? 0xFF00FF : 0x00FFFF; };
    // The frames the compositions showed whole: each window's band in its frame's colour, and
    // the scene in the last column, checked before the next frames.
    int shown = 0;
    const auto lookAtLastFrames = [&] {
        if (tick == 0)
            return;
        bool whole = target.colourAt(kWidth - 1, kHeight / 2) == scene.colourAt(kWidth - 1, kHeight / 2);
        for (int i = 0; i < count && whole; ++i)
            whole = target.colourAt(i * kWidth / count, kHeight / 2) ==
                    (colourOf(tick - 1) ^ COLORREF(i * 0x010203));
        shown += whole ? 1 : 0;
    };
    againstMemcpy(
        state, goal, [&] { host->compose(target, QRegion(target.rect()), &scene); }, Clock::ThreadCpu,
        [&] {
            lookAtLastFrames();
            const COLORREF colour = colourOf(tick++);
            for (int i = 0; i < count; ++i) {
                Surface& frame = windows[std::size_t(i)]->surface();
                frame.fill(colour ^ COLORREF(i * 0x010203));
                frame.fillRect(QRect(0, 0, i * kWidth / count, kHeight), kKey);
                frame.fillRect(QRect(kWidth - 1, 0, 1, kHeight), kKey);
                windows[std::size_t(i)]->present(PresentMode::ColourKey, kKey);
            }
            host->takeDamage();
        });
    lookAtLastFrames();
    windows.clear();
    host->close();
    BenchTiming::checkCount(state, "frames shown whole by the compositions", shown, tick);
}

// A hosted window presenting a full-HD frame each tick in which a line of text (48 rows)
// changes, while the host composes what changed (so the host holds every frame for a
// while, as the output window does). The present finds the changed rows and copies only
// them into a buffer of an earlier frame; nothing is allocated or detached. The present
// and the compose are timed together; a figure without a goal.
constexpr Goal kChangedLineFigure{"memcpy", 0};

void presentChangedLine(benchmark::State& state)
{
    auto host = WindowHost::create(QSize(kWidth, kHeight));
    auto window = HostedWindow::create(host->handle(), QRect(0, 0, kWidth, kHeight));
    window->setVisible(true);
    window->surface().copyFrom(0, 0, kWidth, kHeight, pattern(kWidth, kHeight), 0, 0);
    window->present();
    Surface target(kWidth, kHeight);
    host->compose(target);
    host->takeDamage();
    std::uint32_t tick = 0;
    againstMemcpy(
        state, kChangedLineFigure,
        [&] {
            ++tick;
            window->surface().fillRect(QRect(200, 500, 1200, 48), tick % 2 ? 0x00FFFF : 0xFF00FF);
            window->present();
            host->compose(target, host->takeDamage(), nullptr);
        },
        Clock::Wall);
    window.reset();
    host->close();
}

} // namespace

BENCHMARK(presentChangedLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kChangeIterations);
BENCHMARK(plainCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(stretchedCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(keyedCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(constantAlphaBlend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(perPixelAlphaBlend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(composeFullSizeOpaque)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFullFramesIterations);
BENCHMARK(composeFullSizeKeyed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFullFramesIterations);
BENCHMARK(composeTiledOpaque)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFullFramesIterations);
BENCHMARK(composeKeyedOneChanges)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kChangeIterations);
BENCHMARK(composeKeyedOneRowChanges)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kChangeIterations);
BENCHMARK(composeKeyedFullFrames)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFullFramesIterations);
