#include "GridMosaicEffects.h"

#include "Colour.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kGridBand = 8; // one band enters from each edge in every 16 pixels
constexpr int kBandHeight = 32;
// Pictures of this many pixels or more no longer fit the caches (two of 1 MiB each).
constexpr std::size_t kWholeRowsArea = 512 * 512;

// What the vertical grid's copies of its columns draw, row by row straight from the
// pictures' memory: a narrow window pays more for a copy's set-up than for its 8 pixels.
// Only where those copies are plain ones: no clip on the frame, one pixel format, and the
// source as wide as the part of the effect area within the frame. Rows that lie beyond the
// source's top or bottom take the background, as the copies fill them.
bool copyColumnBandsDirect(TextEffectState& state, const Surface& source, int q)
{
    Surface& frame = state.m_dcFrame;
    const int H = state.clientHeight();
    const int width = std::min(state.clientWidth(), frame.width());
    const int height = std::min(H, frame.height());
    if (frame.clip() || frame.format() != source.format() || source.width() < width)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const std::uint32_t background = pixelFromColourRef(state.m_effect.crBack);
    uchar* const target = frame.image().bits();
    const auto targetLine = std::size_t(frame.image().bytesPerLine());
    const uchar* const from = source.image().constBits();
    const auto fromLine = std::size_t(source.image().bytesPerLine());
    struct Bands
    {
        int left; // of the first column
        int top;  // rows [top, bottom) of the frame
        int bottom;
        int shift; // source row - frame row
    };
    // The top columns come down from the source's bottom, one row more than q; the bottom
    // columns come up from its top.
    const Bands bands[] = {{0, 0, q + 1, H - q}, {kGridBand, H - q, H, q - H}};
    for (const Bands& b : bands) {
        for (int y = std::max(b.top, 0); y < std::min(b.bottom, height); ++y) {
            const int sourceRow = y + b.shift;
            const bool inside = sourceRow >= 0 && sourceRow < source.height();
            auto* out = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * targetLine);
            const auto* in =
                inside ? reinterpret_cast<const std::uint32_t*>(from + std::size_t(sourceRow) * fromLine)
                       : nullptr;
            for (int x = b.left; x < width; x += 2 * kGridBand) {
                const int count = std::min(kGridBand, width - x);
                if (in)
                    std::memcpy(out + x, in + x, std::size_t(count) * sizeof(std::uint32_t));
                else
                    std::fill_n(out + x, count, background);
            }
        }
    }
    return true;
}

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
        if (copyColumnBandsDirect(state, *source, q))
            return EffectNext::GoOn;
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
// Calls run(first, end) for each run of marked cells [first, end) among the first `cols`
// of a cell row.
template <typename Run> void forEachMarkedRun(const char* line, int cols, Run&& run)
{
    for (int col = 0; col < cols;) {
        if (!line[col]) {
            ++col;
            continue;
        }
        const int first = col;
        while (col < cols && line[col])
            ++col;
        run(first, col);
    }
}

void copyCellRuns(TextEffectState& state, const std::vector<char>& marked, int cols, int rows, int cell,
                  const Surface& source)
{
    for (int row = 0; row < rows; ++row)
        forEachMarkedRun(marked.data() + std::size_t(row) * std::size_t(cols), cols, [&](int first, int end) {
            const QPoint at(first * cell, row * cell);
            state.copyToFrame(at, QSize((end - first) * cell, cell), source, at);
        });
}

// One pixel row of the marked cells: each pixel takes the source's where its cell is marked
// and keeps its own elsewhere.
void copyMarkedRow(std::uint32_t* out, const std::uint32_t* in, const char* line, int width, int cell)
{
    int x = 0;
#if defined(__SSE2__)
    if (cell % 4 == 0) {
        // Groups of four pixels never straddle two cells.
        for (int col = 0; x + cell <= width; ++col) {
            const __m128i keep = _mm_set1_epi32(int(line[col]) - 1);
            for (const int end = x + cell; x < end; x += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                                 _mm_or_si128(_mm_andnot_si128(keep, s), _mm_and_si128(keep, d)));
            }
        }
    }
#endif
    for (; x < width; ++x)
        if (line[x / cell])
            out[x] = in[x];
}

// What copyCellRuns draws, straight from row to row of the two pictures' memory: a small
// cell makes tens of thousands of runs a step, each a copy of its own there. Only where
// that copy is a plain one: no clip on the frame, one pixel format, and the source
// covering the part of the effect area within the frame (no background to fill).
bool copyCellsDirect(TextEffectState& state, const std::vector<char>& marked, int cols, int rows, int cell,
                     const Surface& source)
{
    Surface& frame = state.m_dcFrame;
    const int width = std::min(state.clientWidth(), frame.width());
    const int height = std::min(state.clientHeight(), frame.height());
    if (frame.clip() || frame.format() != source.format() || source.width() < width ||
        source.height() < height)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    uchar* const target = frame.image().bits();
    const auto targetLine = std::size_t(frame.image().bytesPerLine());
    const uchar* const from = source.image().constBits();
    const auto fromLine = std::size_t(source.image().bytesPerLine());
    const auto targetAt = [&](int x, int y) {
        return reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * targetLine) + x;
    };
    const auto sourceAt = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(from + std::size_t(y) * fromLine) + x;
    };
    // A picture beyond the caches costs what its rows' memory traffic costs: whole rows,
    // the unmarked cells written back as they were, cost less than scattered runs of two
    // thirds of them. Within the caches the fewer instructions of the runs win.
    const bool wholeRows = std::size_t(width) * std::size_t(height) >= kWholeRowsArea;
    const int visibleCols = std::min(cols, (width + cell - 1) / cell);
    for (int row = 0; row < rows && row * cell < height; ++row) {
        const char* line = marked.data() + std::size_t(row) * std::size_t(cols);
        const int top = row * cell;
        const int bottom = std::min(top + cell, height);
        if (wholeRows) {
            for (int y = top; y < bottom; ++y)
                copyMarkedRow(targetAt(0, y), sourceAt(0, y), line, width, cell);
            continue;
        }
        forEachMarkedRun(line, visibleCols, [&](int first, int end) {
            const int x0 = first * cell;
            const auto bytes = std::size_t(std::min(end * cell, width) - x0) * sizeof(std::uint32_t);
            for (int y = top; y < bottom; ++y)
                std::memcpy(targetAt(x0, y), sourceAt(x0, y), bytes);
        });
    }
    return true;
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
    const std::vector<char>& marked = state.m_cellPicker.markCells(N);
    if (!copyCellsDirect(state, marked, cols, rows, cell, *source))
        copyCellRuns(state, marked, cols, rows, cell, *source);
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
