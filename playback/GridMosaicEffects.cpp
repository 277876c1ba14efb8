#include "GridMosaicEffects.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kGridBand = 8; // one band enters from each edge in every 16 pixels
constexpr int kBandHeight = 32;

EffectNext grid(TextEffectState& state, bool vertical)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int extent = vertical ? H : W;
    const int p = state.m_nPos;
    if (p > extent && p - extent > state.m_nStep)
        return state.hold(HoldEnd::FinishTextElseExit);
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    const int q = std::min(p, extent);
    if (vertical) {
        for (int x = 0; x < W; x += 2 * kGridBand) {
            // One row more than q: the first step already shows the row below the source's edge.
            state.copyToFrame({x, 0}, {kGridBand, q + 1}, *source, {x, H - q});
            state.copyToFrame({x + kGridBand, H - q}, {kGridBand, q}, *source, {x + kGridBand, 0});
        }
    } else {
        // Rows run down to the larger side, so a tall window is covered to its bottom.
        const int end = std::max(W, H);
        for (int y = 0; y < end; y += 2 * kGridBand) {
            state.copyToFrame({0, y}, {q + 1, kGridBand}, *source, {W - q, y});
            state.copyToFrame({W - q, y + kGridBand}, {q, kGridBand}, *source, {0, y + kGridBand});
        }
    }
    return EffectNext::GoOn;
}

int cellsAlong(int side, int cell)
{
    return side <= 0 ? 0 : side / cell + (side % cell != 0 ? 1 : 0);
}

// Copies the marked cells in place, as runs of neighbouring cells of one cell row: every
// cell comes from the same place of one source, so order and repeats change nothing.
void copyCells(TextEffectState& state, const std::vector<char>& marked, int cols, int rows, int cell,
               const Surface& source)
{
    for (int row = 0; row < rows; ++row) {
        const char* line = marked.data() + std::size_t(row) * std::size_t(cols);
        for (int col = 0; col < cols;) {
            if (!line[col]) {
                ++col;
                continue;
            }
            const int first = col;
            while (col < cols && line[col])
                ++col;
            const QPoint at(first * cell, row * cell);
            state.copyToFrame(at, QSize((col - first) * cell, cell), source, at);
        }
    }
}

EffectNext mosaic(TextEffectState& state, int cell)
{
    const int cols = cellsAlong(state.clientWidth(), cell);
    const int rows = cellsAlong(state.clientHeight(), cell);
    const int N = cols * rows;
    if (state.m_bExitPhase)
        return state.exitPhase();
    if (state.m_nPos >= N) {
        const EffectNext next = state.hold(HoldEnd::FinishTextElseExit);
        if (state.m_bExitPhase)
            state.fillFrameWithBackground(); // the hold has just handed over to the exit phase
        return next;
    }
    const Surface* source = state.sourcePicture();
    if (!source)
        return EffectNext::GoOn;
    // N - 1 picks over the whole list, each pick's entry replaced by the list's last
    // unpicked one; a pick may land on a cell already shown.
    std::vector<int> cells(std::size_t(N), 0);
    std::iota(cells.begin(), cells.end(), 0);
    std::vector<char> marked(std::size_t(N), 0);
    for (int k = N - 1; k >= 1; --k) {
        const int r = state.m_cellPicker.pick(N);
        marked[std::size_t(cells[std::size_t(r)])] = 1;
        cells[std::size_t(r)] = cells[std::size_t(k)];
    }
    copyCells(state, marked, cols, rows, cell, *source);
    return EffectNext::GoOn;
}

} // namespace

namespace GridMosaicEffects {

EffectNext verticalGrid(TextEffectState& state)
{
    return grid(state, true);
}

EffectNext horizontalGrid(TextEffectState& state)
{
    return grid(state, false);
}

EffectNext mosaicSmall(TextEffectState& state)
{
    return mosaic(state, 12);
}

EffectNext mosaicMiddle(TextEffectState& state)
{
    return mosaic(state, 24);
}

EffectNext mosaicLarge(TextEffectState& state)
{
    return mosaic(state, 48);
}

EffectNext band(TextEffectState& state)
{
    const int W = state.clientWidth();
    const int H = state.clientHeight();
    const int p = state.m_nPos;
    // Once the band has passed the bottom the frame keeps its last picture.
    if (p + kBandHeight <= H) {
        state.copyWholeToFrame(state.m_dcPage);
        state.copyToFrame({0, p}, {W, kBandHeight}, state.m_dcStrip, {0, H - kBandHeight});
    }
    return EffectNext::GoOn;
}

} // namespace GridMosaicEffects
