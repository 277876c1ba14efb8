// The grid control's speed, each timed in one run against a baseline, in the thread's
// processor time (both sides only compute):
// - painting one screen of visible cells of a 1,000 x 1,000 grid against a 100 x 100 one
//   (the cost must not grow with the grid);
// - sorting 100,000 rows by a text column against the same sort of a plain table of the same
//   rows.
// The bounds stand next to the cases. Each fails when its work did not happen: every paint must
// paint over marks spread over the screen, and the last must show the large grid's own texts;
// the sort must leave the column in the plain sort's order.
#include "BenchPixels.h"
#include "BenchTiming.h"
#include "CGridCtrl.h"
#include "PaintMarks.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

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

// Measured 1.01; the bound is the paint's goal.
constexpr BenchTiming::Goal kPaintGoal{"grid_10k_cells", 1.2};

void BM_GridPaintScreen(benchmark::State& state)
{
    const std::unique_ptr<CGridCtrl> small = filledGrid(100, 100);
    const std::unique_ptr<CGridCtrl> large = filledGrid(1000, 1000);
    QImage image(large->viewport()->size(), QImage::Format_RGB32);
    QImage smallImage(small->viewport()->size(), QImage::Format_RGB32);
    const CCellRange visible = large->Viewport().GetVisibleNonFixedCellRange();
    PaintMarks marks(image.rect());
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming();
    timing.prepare = [&] { marks.mark(image); };
    BenchTiming::timeAgainst(
        state, kPaintGoal,
        [&] {
            large->viewport()->render(&image);
            benchmark::DoNotOptimize(image.constBits());
        },
        [&] {
            small->viewport()->render(&smallImage);
            benchmark::DoNotOptimize(smallImage.constBits());
        },
        timing);
    state.counters["visible_cells"] = double(visible.GetRowSpan()) * visible.GetColSpan();
    marks.settle(image);
    BenchTiming::checkCount(state, "paints over the whole screen", marks.paintedOver(),
                            double(state.iterations()));
    // The two screens differ only in their texts ("00:00" against "50:50" in the first cell).
    BenchTiming::checkWork(state, BenchPixels::differingBetween(image, smallImage, image.rect()) > 0,
                           "the large grid's screen does not show its own texts");
}
BENCHMARK(BM_GridPaintScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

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

// The baseline sorts a plain table of the same rows the same way: rows of three texts in a
// vector, the column's texts taken once with their rows' numbers, sorted stably, and the rows
// moved into their new order. (Against a sort of the bare texts the grid's own rows and cells
// weighed on a loaded machine: 1.2 - 1.8 against a goal of 2.) Measured 1.40 - 1.70 (thirty
// sorts a run; 1.45 - 1.80 with ten); bound at about twice the highest, which still fails a
// sort twice as slow as the usual.
constexpr BenchTiming::Goal kSortGoal{"plain_table", 3.0};

struct PlainRow
{
    std::array<QString, 3> cells;
};

void sortPlainTable(std::vector<PlainRow>& table, std::size_t column)
{
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(table.size());
    for (std::size_t r = 0; r < table.size(); ++r)
        keys.emplace_back(table[r].cells[column], r);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PlainRow> sorted(table.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        sorted[i] = std::move(table[keys[i].second]);
    table.swap(sorted);
}

void BM_GridSortTextColumn(benchmark::State& state)
{
    constexpr int kRows = 100000;
    const std::vector<QString> texts = randomTexts(kRows);
    GridCore grid(kRows + 1, 3, 1, 1);
    std::vector<PlainRow> table;
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming();
    timing.prepare = [&] {
        for (int r = 0; r < kRows; ++r)
            grid.SetItemText(r + 1, 1, texts[std::size_t(r)]);
    };
    timing.prepareBaseline = [&] {
        table.assign(std::size_t(kRows), PlainRow{});
        for (std::size_t r = 0; r < table.size(); ++r)
            table[r].cells[1] = texts[r];
    };
    BenchTiming::timeAgainst(
        state, kSortGoal, [&] { grid.SortByColumn(1, 1); },
        [&] {
            sortPlainTable(table, 1);
            benchmark::DoNotOptimize(table.data());
        },
        timing);
    int inOrder = 0;
    for (int r = 0; r < kRows; ++r)
        inOrder += grid.GetItemText(r + 1, 1) == table[std::size_t(r)].cells[1] ? 1 : 0;
    BenchTiming::checkCount(state, "rows in the plain sort's order", inOrder, kRows);
}
BENCHMARK(BM_GridSortTextColumn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
