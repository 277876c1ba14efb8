// The LED output window shown on screen (offscreen platform) while 16 single-line text
// windows play in a 4 x 4 grid, at 1920 x 1080 and at 3840 x 2160. The window is left to
// paint as the workers present (each every 60 ms while its text moves), and the paints
// are counted:
//   paints_per_second      paints a second of wall time
//   paint_ms               CPU time of one paint (recomposition and drawing to the window)
//   paints_per_core        paints a second one core gives (1000 / paint_ms; target at
//                          least 60 at 4K)
//   full_repaints_per_core full repaints of the whole window (scene and all 16 windows) a
//                          second one core gives, measured while they play
//   gui_ms_per_paint       all CPU time of the GUI thread (events, queues, paints) per paint
//   process_cores          CPU time of the whole process (workers drawing too) per wall second
// Then only one of the 16 windows moves while the others hold their text, and its paints
// are compared with full repaints of the window measured while it plays:
//   one_change_vs_full     paint_ms with one window changing / a full repaint's
//                          (target at most 1/8)
#include "BenchTiming.h"
#include "ChildWnd.h"
#include "QueueDrainer.h"
#include "TaviscoView.h"
#include "ViewFrame.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;

class QuietFrame : public ViewFrame
{
public:
    void setProgramStart(std::int32_t) override {}
    void copyChlList(std::int32_t) override {}
    void playingLayout(int) override {}
    void moveAside(int) override {}
    int playListCount() const override { return 0; }
};

double threadCpuMs()
{
    return BenchTiming::threadCpuSeconds() * 1e3;
}

// The output window with its paints counted and the GUI thread's time in them summed.
class CountingOutputWindow : public CChildWnd
{
public:
    int paints = 0;
    double paintMs = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const double start = threadCpuMs();
        CChildWnd::paintEvent(event);
        paintMs += threadCpuMs() - start;
        ++paints;
    }
};

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

// One page over the whole output with 16 single-line text windows. Moving windows run an
// entry effect again and again; the others show their text at once and hold it.
CProgramData sixteenWindows(int width, int height, int moving)
{
    const int cellWidth = width / kColumns;
    const int cellHeight = height / kRows;
    CProgramData program;
    program.AddPage(0, RECT{0, 0, width, height}, 0x202020);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int x = (i % kColumns) * cellWidth;
        const int y = (i / kColumns) * cellHeight;
        program.AddWindow(0, KindSingleText, RECT{x, y, x + cellWidth, y + cellHeight});
        program.AddItem(0, i, KindSingleText, QString());
        PlayItemRef item;
        program.GetItem(item, 0, i, 0);
        const bool moves = i < moving;
        item->edit([i, moves](PLAYITEMINFO& info) {
            info.strText = QStringLiteral("Window %1").arg(i);
            info.nEffect = moves ? 1 + i % 8 : 0;
            info.nSpeed = 1;
            info.nStayTime = moves ? 1 : 1000000;
        });
    }
    return program;
}

// Runs the GUI thread's event loop for `ms`, sleeping while nothing is to be done (a loop
// of processEvents calls would spin and count its own polling as the window's work).
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PaintRun
{
    int paints = 0;
    double paintMs = 0;
    double wallMs = 0;
    double guiMs = 0;
    double processMs = 0;
    double fullRepaintMs = 0; // one full repaint of the window while it plays
};

// Plays `program` in the shown window and lets it paint for `ms` after a warm-up, then
// times full repaints while it still plays.
PaintRun playAndCount(CountingOutputWindow& window, CTaviscoView& view, const CProgramData& program, int ms)
{
    view.loadProgram(program, 0, 0xFF0000, true);
    view.OnPlay();
    runEventLoop(500);

    PaintRun run;
    const int paintsBefore = window.paints;
    const double paintBefore = window.paintMs;
    const double guiBefore = threadCpuMs();
    const double processBefore = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(ms);
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    run.guiMs = threadCpuMs() - guiBefore;
    run.processMs = processCpuMs() - processBefore;
    run.paints = window.paints - paintsBefore;
    run.paintMs = window.paintMs - paintBefore;

    // The median of many, so one repaint slowed by the machine does not move the ratio.
    constexpr int kFullRepaints = 31;
    std::vector<double> full;
    for (int i = 0; i < kFullRepaints; ++i) {
        const double before = window.paintMs;
        window.repaint();
        full.push_back(window.paintMs - before);
    }
    run.fullRepaintMs = BenchTiming::median(full);
    view.OnStop();
    return run;
}

void BM_OutputWindowPaints(benchmark::State& state)
{
    QueueDrainer drainer; // the workers' messages to the GUI thread
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QuietFrame frame;
    CountingOutputWindow window;
    window.resize(width, height);
    CTaviscoView view(window, frame);
    window.setView(&view);
    window.show();

    PaintRun all;
    PaintRun one;
    for (auto _ : state) {
        all = playAndCount(window, view, sixteenWindows(width, height, 16), 3000);
        one = playAndCount(window, view, sixteenWindows(width, height, 1), 3000);
    }
    const double paintMs = all.paints > 0 ? all.paintMs / all.paints : 0;
    const double onePaintMs = one.paints > 0 ? one.paintMs / one.paints : 0;
    state.counters["paints_per_second"] = all.wallMs > 0 ? 1000.0 * all.paints / all.wallMs : 0;
    state.counters["paint_ms"] = paintMs;
    state.counters["paints_per_core"] = paintMs > 0 ? 1000.0 / paintMs : 0;
    state.counters["gui_ms_per_paint"] = all.paints > 0 ? all.guiMs / all.paints : 0;
    state.counters["process_cores"] = all.wallMs > 0 ? all.processMs / all.wallMs : 0;
    state.counters["full_repaint_ms"] = all.fullRepaintMs;
    state.counters["full_repaints_per_core"] = all.fullRepaintMs > 0 ? 1000.0 / all.fullRepaintMs : 0;

    state.counters["one_change_paints_per_second"] = one.wallMs > 0 ? 1000.0 * one.paints / one.wallMs : 0;
    state.counters["one_change_paint_ms"] = onePaintMs;
    state.counters["one_change_vs_full"] = one.fullRepaintMs > 0 ? onePaintMs / one.fullRepaintMs : 0;
}
BENCHMARK(BM_OutputWindowPaints)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->ArgNames({"width", "height"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
