// The LED output window shown on screen (offscreen platform) while 16 single-line text
// windows play in a 4 x 4 grid, at 1920 x 1080 and at 3840 x 2160. The window is left to
// paint as the workers present (each every 60 ms while its text moves), and its paints are
// counted for three seconds (and on until each moving window was painted) once every window
// shows its first frame and the first moving one has changed in part: the 16 first frames, each repainting
// its window whole, are the program's start, not the changes of its play.
//   paints_per_second      paints a second of wall time
//   paint_ms               CPU time of one paint (recomposition and drawing to the window)
//   paints_per_core        paints a second one core gives (1000 / paint_ms)
//   full_repaint_ms        CPU time of one full repaint of the window (scene and all 16
//                          windows), measured while they play; full_repaints_per_core
//   gui_ms_per_paint       all CPU time of the GUI thread (events, queues, paints) per paint
//   process_cores          CPU time of the whole process (workers drawing too) per wall second
//   pixels_per_paint       pixels a paint painted (the area of its region)
//   painted_windows        moving windows that the paints measured painted
//   painted_parts          parts of the paints' regions checked for pixels painted (each
//                          paint's parts are marked in the window's backing store before it
//                          paints, and must be painted over after it)
// A run fails when its paints did not happen: no paint, a part of a paint's region left
// unpainted, a moving window that no paint measured reached or whose pixels in the window's
// backing store are all the page's background, a full repaint that did not paint, or a plain
// drawing that did not draw the frame.
// BM_OutputWindowPaints: all 16 windows move. Goal: at 4K at least 60 paints a second of one
// core, checked against a plain QPainter drawing of one whole frame of the window's size in
// the same run (x_plain_drawing, "bound").
// BM_OutputWindowOneChange: one window moves while the others hold their text. Goal: one
// paint of that change costs at most 1/8 of a full repaint measured in the same run
// (x_full_repaint, "bound").
#include "BenchPixels.h"
#include "BenchTiming.h"
#include "ChildWnd.h"
#include "PaintMarks.h"
#include "QueueDrainer.h"
#include "TaviscoView.h"
#include "ViewFrame.h"
#include "WindowHost.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;
constexpr QRgb kPageBackground = 0x202020;

// 60 paints a second of one core: 16.7 ms a paint. On the machine the bound was set on (8
// cores, other builds running) a plain drawing of one 4K frame took 2.6 - 4.6 ms, so the
// goal is 16.7 / 4.6 = 3.6 of them. The paints measured 0.04 - 0.08 of them (0.17 - 0.21 ms).
constexpr BenchTiming::Goal kPaintGoal4K{"plain_drawing", 3.6};
constexpr BenchTiming::Goal kPaintFigure{"plain_drawing", 0};
// The goal the code states. Measured 0.009 - 0.013 at 4K, 0.046 - 0.055 at full HD.
constexpr BenchTiming::Goal kOneChangeGoal{"full_repaint", 1.0 / 8};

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

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

// The output window with its paints counted, the GUI thread's time in them summed, the pixels
// they painted, which of the `cells` they painted, and whether one of them changed part of the
// `watched` rectangle.
class CountingOutputWindow : public CChildWnd
{
public:
    int paints = 0;
    double paintMs = 0;
    double paintedPixels = 0;
    std::vector<QRect> cells;
    std::vector<bool> cellPainted;
    QRect watched;
    bool watchedChangedInPart = false;
    int markedParts = 0;      // parts of the paints' regions marked before the paint
    int partsPaintedOver = 0; // of them, those the paint painted over

    void forgetPaintedCells() { cellPainted.assign(cells.size(), false); }
    int paintedCells() const { return int(std::count(cellPainted.begin(), cellPainted.end(), true)); }
    // What the window's paints painted (offscreen: a picture), or null.
    QImage* painted()
    {
        QPaintDevice* device = backingStore() ? backingStore()->paintDevice() : nullptr;
        return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        std::vector<PaintMarks> marks;
        QImage* store = painted();
        for (const QRect& part : event->region().intersected(rect())) {
            marks.emplace_back(part, 1, 1);
            if (store)
                marks.back().mark(*store);
        }
        const double start = threadCpuMs();
        CChildWnd::paintEvent(event);
        paintMs += threadCpuMs() - start;
        ++paints;
        for (PaintMarks& part : marks) {
            if (store)
                part.settle(*store);
            partsPaintedOver += part.paintedOver();
        }
        markedParts += int(marks.size());
        const QRegion painted = event->region().intersected(rect());
        for (const QRect& part : painted)
            paintedPixels += double(part.width()) * part.height();
        cellPainted.resize(cells.size(), false);
        for (std::size_t i = 0; i < cells.size(); ++i)
            cellPainted[i] = cellPainted[i] || painted.intersects(cells[i]);
        // (QRegion::contains(QRect) answers whether they overlap.)
        if (event->region().intersects(watched) && !(QRegion(watched) - event->region()).isEmpty())
            watchedChangedInPart = true;
    }
};

QRect cell(int width, int height, int i)
{
    const int cellWidth = width / kColumns;
    const int cellHeight = height / kRows;
    return QRect((i % kColumns) * cellWidth, (i / kColumns) * cellHeight, cellWidth, cellHeight);
}

// One page over the whole output with 16 single-line text windows. Moving windows run an
// entry effect again and again; the others show their text at once and hold it.
CProgramData sixteenWindows(int width, int height, int moving)
{
    CProgramData program;
    program.AddPage(0, RECT{0, 0, width, height}, 0x202020);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const QRect place = cell(width, height, i);
        program.AddWindow(0, KindSingleText,
                          RECT{place.left(), place.top(), place.right() + 1, place.bottom() + 1});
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

// Runs the event loop until `done` holds; false after a minute.
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(60000))
            return false;
        runEventLoop(20);
    }
    return true;
}

struct PaintRun
{
    bool started = false; // every window showed its first frame, and the run was measured
    int paints = 0;
    double paintMs = 0;
    double paintedPixels = 0; // pixels the measured paints painted
    int paintedCells = 0;     // cells of the 16 windows that the measured paints painted
    int markedParts = 0;      // parts of the measured paints' regions checked
    int partsPaintedOver = 0; // of them, those painted
    int showingCells = 0;     // moving windows whose pixels in the painted picture are not all the page's
    int fullRepaints = 0;     // full repaints timed that painted
    bool plainDrawn = false;  // the plain drawing drew the whole frame
    double wallMs = 0;
    double guiMs = 0;
    double processMs = 0;
    double fullRepaintMs = 0;  // one full repaint of the window while it plays
    double plainDrawingMs = 0; // one QPainter drawing of a whole frame of the window's size

    double msPerPaint() const { return paints > 0 ? paintMs / paints : 0; }
};

// The median of many, so that one slowed by the machine does not move a ratio.
constexpr int kTimings = 31;

double medianMs(const std::function<double()>& timeOne)
{
    std::vector<double> ms;
    for (int i = 0; i < kTimings; ++i)
        ms.push_back(timeOne());
    return BenchTiming::median(ms);
}

// One plain drawing of a frame of `size`, in milliseconds; `drawn` tells whether the last one
// drew the whole frame.
double plainDrawingMs(const QSize& size, bool& drawn)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(0x204060);
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    const double ms = medianMs([&] {
        const double start = threadCpuMs();
        QPainter painter(&target);
        painter.drawImage(0, 0, frame);
        painter.end();
        return threadCpuMs() - start;
    });
    drawn = BenchPixels::differingBetween(target, frame, target.rect()) == 0;
    return ms;
}

// Plays `program` in the shown window until every window shows its first frame and then
// `moving` has changed in part (each first frame repaints its window whole); lets it paint
// for `ms`, then times full repaints while it still plays.
PaintRun playAndCount(CountingOutputWindow& window, CTaviscoView& view, const CProgramData& program, int ms,
                      const QRect& moving)
{
    const QSize size = window.size();
    view.loadProgram(program, 0, 0xFF0000, true);
    view.OnPlay();
    PaintRun run;
    run.started = runUntil([&] { return window.host().windowsShowingFrames() == kColumns * kRows; });
    window.watched = moving;
    window.watchedChangedInPart = false;
    run.started = run.started && runUntil([&window] { return window.watchedChangedInPart; });
    if (run.started) {
        const int paintsBefore = window.paints;
        const double paintBefore = window.paintMs;
        const double pixelsBefore = window.paintedPixels;
        const int markedBefore = window.markedParts;
        const int paintedOverBefore = window.partsPaintedOver;
        window.forgetPaintedCells();
        const double guiBefore = threadCpuMs();
        const double processBefore = processCpuMs();
        QElapsedTimer clock;
        clock.start();
        runEventLoop(ms);
        // On a machine that other programs load, a worker may not have presented within the
        // time: the paints go on being measured until each moving window was painted (a minute
        // at most), so that one left unpainted is a fault and not the machine's load.
        runUntil([&window] { return window.paintedCells() == int(window.cells.size()); });
        run.wallMs = double(clock.nsecsElapsed()) / 1e6;
        run.guiMs = threadCpuMs() - guiBefore;
        run.processMs = processCpuMs() - processBefore;
        run.paints = window.paints - paintsBefore;
        run.paintMs = window.paintMs - paintBefore;
        run.paintedPixels = window.paintedPixels - pixelsBefore;
        run.paintedCells = window.paintedCells();
        run.markedParts = window.markedParts - markedBefore;
        run.partsPaintedOver = window.partsPaintedOver - paintedOverBefore;
        if (const QImage* picture = window.painted())
            for (const QRect& moving : window.cells)
                run.showingCells += BenchPixels::differingFrom(*picture, moving, kPageBackground) > 0 ? 1 : 0;
        run.fullRepaintMs = medianMs([&window, &run] {
            const double before = window.paintMs;
            const int paintsBefore = window.paints;
            window.repaint();
            run.fullRepaints += window.paints - paintsBefore;
            return window.paintMs - before;
        });
        run.plainDrawingMs = plainDrawingMs(size, run.plainDrawn);
    }
    view.OnStop();
    return run;
}

void reportPaints(benchmark::State& state, const PaintRun& run)
{
    const double paintMs = run.msPerPaint();
    state.counters["paints_per_second"] = run.wallMs > 0 ? 1000.0 * run.paints / run.wallMs : 0;
    state.counters["paint_ms"] = paintMs;
    state.counters["paints_per_core"] = paintMs > 0 ? 1000.0 / paintMs : 0;
    state.counters["gui_ms_per_paint"] = run.paints > 0 ? run.guiMs / run.paints : 0;
    state.counters["process_cores"] = run.wallMs > 0 ? run.processMs / run.wallMs : 0;
    state.counters["full_repaint_ms"] = run.fullRepaintMs;
    state.counters["full_repaints_per_core"] = run.fullRepaintMs > 0 ? 1000.0 / run.fullRepaintMs : 0;
    state.counters["pixels_per_paint"] = run.paints > 0 ? run.paintedPixels / run.paints : 0;
    state.counters["painted_windows"] = run.paintedCells;
    state.counters["painted_parts"] = run.partsPaintedOver;
}

// Shows the output window of `state`'s size and plays 16 windows of which `moving` move,
// the first of them in the top-left cell; false, with an error, when they never all showed,
// the first moving one never changed, or the paints measured did not paint every moving
// window (a run that painted nothing measures nothing).
bool measure(benchmark::State& state, int moving, PaintRun& run)
{
    QueueDrainer drainer; // the workers' messages to the GUI thread
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QuietFrame frame;
    CountingOutputWindow window;
    for (int i = 0; i < moving; ++i)
        window.cells.push_back(cell(width, height, i));
    window.resize(width, height);
    CTaviscoView view(window, frame);
    window.setView(&view);
    window.show();
    for (auto _ : state)
        run = playAndCount(window, view, sixteenWindows(width, height, moving), 3000, cell(width, height, 0));
    if (!run.started) {
        state.SkipWithError("the windows did not all show, or the moving one did not change");
        return false;
    }
    reportPaints(state, run);
    if (run.paints == 0 || run.paintedPixels <= 0 || run.paintedCells < moving) {
        char why[128];
        std::snprintf(why, sizeof why,
                      "the paints measured painted %.0f pixels in %d of the %d moving windows (%d paints)",
                      run.paintedPixels, run.paintedCells, moving, run.paints);
        state.SkipWithError(why);
        return false;
    }
    return BenchTiming::checkCount(state, "parts of the paints' regions painted", run.partsPaintedOver,
                                   run.markedParts) &&
           BenchTiming::checkCount(state, "moving windows shown in the painted picture", run.showingCells,
                                   moving) &&
           BenchTiming::checkCount(state, "full repaints that painted", run.fullRepaints, kTimings) &&
           BenchTiming::checkWork(state, run.plainDrawn, "the plain drawing did not draw the frame");
}

// Both cases at full HD and at 4K, one run each.
void atFullHdAnd4K(benchmark::internal::Benchmark* bench)
{
    bench->Args({1920, 1080})
        ->Args({3840, 2160})
        ->ArgNames({"width", "height"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

void BM_OutputWindowPaints(benchmark::State& state)
{
    PaintRun run;
    if (!measure(state, kColumns * kRows, run))
        return;
    const bool fourK = state.range(0) >= 3840;
    char detail[96];
    std::snprintf(detail, sizeof detail, "(a paint %.3f ms, a plain drawing %.3f ms)", run.msPerPaint(),
                  run.plainDrawingMs);
    state.counters["plain_drawing_ms"] = run.plainDrawingMs;
    BenchTiming::checkGoal(state, fourK ? kPaintGoal4K : kPaintFigure,
                           run.plainDrawingMs > 0 ? run.msPerPaint() / run.plainDrawingMs : 0, detail);
}
BENCHMARK(BM_OutputWindowPaints)->Apply(atFullHdAnd4K);

void BM_OutputWindowOneChange(benchmark::State& state)
{
    PaintRun run;
    if (!measure(state, 1, run))
        return;
    char detail[96];
    std::snprintf(detail, sizeof detail, "(a paint %.3f ms, a full repaint %.3f ms)", run.msPerPaint(),
                  run.fullRepaintMs);
    BenchTiming::checkGoal(state, kOneChangeGoal,
                           run.fullRepaintMs > 0 ? run.msPerPaint() / run.fullRepaintMs : 0, detail);
}
BENCHMARK(BM_OutputWindowOneChange)->Apply(atFullHdAnd4K);

} // namespace
