// The LED output window composing 16 playing windows on a 1920 x 1080 output: frames per
// second and CPU time per frame (all threads, so the workers' drawing counts), against 16
// plain copies of a window's frame into the same output in the same run.
#include "ChildWnd.h"
#include "Surface.h"
#include "TaviscoView.h"
#include "ViewFrame.h"
#include "QueueDrainer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 4;
constexpr int kRows = 4;
constexpr int kCellWidth = kWidth / kColumns;
constexpr int kCellHeight = kHeight / kRows;

class QuietFrame : public ViewFrame
{
public:
    void setProgramStart(std::int32_t) override {}
    void copyChlList(std::int32_t) override {}
    void playingLayout(int) override {}
    void moveAside(int) override {}
    int playListCount() const override { return 0; }
};

// One page over the whole output with 16 single-line text windows, each with a moving effect.
CProgramData sixteenWindows()
{
    CProgramData program;
    program.AddPage(0, RECT{0, 0, kWidth, kHeight}, 0x202020);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int x = (i % kColumns) * kCellWidth;
        const int y = (i / kColumns) * kCellHeight;
        program.AddWindow(0, KindSingleText, RECT{x, y, x + kCellWidth, y + kCellHeight});
        program.AddItem(0, i, KindSingleText, QString());
        PlayItemRef item;
        program.GetItem(item, 0, i, 0);
        item->edit([i](PLAYITEMINFO& info) {
            info.strText = QStringLiteral("Window %1").arg(i);
            info.nEffect = 1 + i % 8;
            info.nSpeed = 1;
            info.nStayTime = 1;
        });
    }
    return program;
}

double processCpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void BM_OutputWindowCompose16(benchmark::State& state)
{
    QuietFrame frame;
    CChildWnd window;
    window.resize(kWidth, kHeight);
    CTaviscoView view(window, frame);
    window.setView(&view);
    view.loadProgram(sixteenWindows(), 0, 0xFF0000, true);
    view.OnPlay();
    // Let every worker present its first frames.
    const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < warm)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    Surface output(kWidth, kHeight);
    Surface cell(kCellWidth, kCellHeight);
    cell.fill(0x00FFFF);
    double composeCpu = 0;
    double baselineCpu = 0;
    double composeWall = 0;
    double baselineWall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = processCpuMs();
        window.composeInto(output);
        benchmark::DoNotOptimize(output.image().constBits());
        composeCpu += processCpuMs() - cpu;
        composeWall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        cpu = processCpuMs();
        for (int i = 0; i < kColumns * kRows; ++i)
            output.copyFrom((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth, kCellHeight, cell, 0,
                            0);
        benchmark::DoNotOptimize(output.image().constBits());
        baselineCpu += processCpuMs() - cpu;
        baselineWall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        QCoreApplication::processEvents(); // the workers' repaint requests
        state.ResumeTiming();
    }
    view.OnStop();
    const double frames = double(state.iterations());
    state.counters["frames_per_second"] = composeWall > 0 ? 1000.0 * frames / composeWall : 0;
    state.counters["cpu_ms_per_frame"] = composeCpu / frames;
    state.counters["baseline_frames_per_second"] = baselineWall > 0 ? 1000.0 * frames / baselineWall : 0;
    state.counters["baseline_cpu_ms_per_frame"] = baselineCpu / frames;
    state.counters["compose_vs_baseline"] = baselineWall > 0 ? composeWall / baselineWall : 0;
    state.counters["target_fps"] = 60;
}
BENCHMARK(BM_OutputWindowCompose16)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QueueDrainer drainer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
