// The grid control's speed, each as a ratio to a baseline measured in the same run:
// - painting one screen of visible cells of a 1,000 x 1,000 grid against a 100 x 100 one (the
//   cost must not grow with the grid: target ratio at most 1.2);
// - sorting 100,000 rows by a text column against std::stable_sort of the same strings
//   (target at most 2).
#include "CGridCtrl.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr QSize kScreen(1280, 800);

// A shown grid of rows x cols texts, scrolled to its middle. Both grids' screens show texts
// of the same length, so only the grid's size differs.
std::unique_ptr<CGridCtrl> filledGrid(int rows, int cols)
{
    auto grid = std::make_unique<CGridCtrl>(rows, cols, 1, 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid->SetItemText(r, c,
                              QStringLiteral("%1:%2")
                                  .arg(r % 100, 2, 10, QLatin1Char('0'))
                                  .arg(c % 100, 2, 10, QLatin1Char('0')));
    grid->resize(kScreen);
    grid->show();
    QApplication::processEvents();
    grid->SetScrollPosition(SB_VERT, grid->Viewport().GetScrollLimit(SB_VERT) / 2);
    grid->SetScrollPosition(SB_HORZ, grid->Viewport().GetScrollLimit(SB_HORZ) / 2);
    return grid;
}

void BM_GridPaintScreen(benchmark::State& state)
{
    const std::unique_ptr<CGridCtrl> small = filledGrid(100, 100);
    const std::unique_ptr<CGridCtrl> large = filledGrid(1000, 1000);
    QImage image(small->viewport()->size(), QImage::Format_RGB32);
    const CCellRange visible = large->Viewport().GetVisibleNonFixedCellRange();
    double smallMs = 0;
    double largeMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        large->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        largeMs += millisecondsSince(start);

        state.PauseTiming();
        start = Clock::now();
        small->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        smallMs += millisecondsSince(start);
        state.ResumeTiming();
    }
    const double paints = double(state.iterations());
    state.counters["visible_cells"] = double(visible.GetRowSpan()) * visible.GetColSpan();
    state.counters["ms_per_paint_1m_cells"] = largeMs / paints;
    state.counters["ms_per_paint_10k_cells"] = smallMs / paints;
    state.counters["ratio_1m_vs_10k"] = smallMs > 0 ? largeMs / smallMs : 0;
    state.counters["target_ratio"] = 1.2;
}
BENCHMARK(BM_GridPaintScreen)->Unit(benchmark::kMillisecond)->Iterations(200);

std::vector<QString> randomTexts(int count)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> length(4, 16);
    std::uniform_int_distribution<int> letter('A', 'z');
    std::vector<QString> texts;
    texts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += QChar(letter(random));
        texts.push_back(text);
    }
    return texts;
}

void BM_GridSortTextColumn(benchmark::State& state)
{
    constexpr int kRows = 100000;
    const std::vector<QString> texts = randomTexts(kRows);
    GridCore grid(kRows + 1, 3, 1, 1);
    double gridMs = 0;
    double baselineMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < kRows; ++r)
            grid.SetItemText(r + 1, 1, texts[std::size_t(r)]);
        std::vector<QString> plain = texts;
        state.ResumeTiming();

        auto start = Clock::now();
        grid.SortByColumn(1, 1);
        gridMs += millisecondsSince(start);

        state.PauseTiming();
        start = Clock::now();
        std::stable_sort(plain.begin(), plain.end());
        baselineMs += millisecondsSince(start);
        benchmark::DoNotOptimize(plain.data());
        if (grid.GetItemText(1, 1) != plain.front() || grid.GetItemText(kRows, 1) != plain.back())
            state.SkipWithError("the grid's order differs from the plain sort");
        state.ResumeTiming();
    }
    const double sorts = double(state.iterations());
    state.counters["ms_per_grid_sort"] = gridMs / sorts;
    state.counters["ms_per_plain_stable_sort"] = baselineMs / sorts;
    state.counters["ratio_grid_vs_plain"] = baselineMs > 0 ? gridMs / baselineMs : 0;
    state.counters["target_ratio"] = 2.0;
}
BENCHMARK(BM_GridSortTextColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
