#include "FadeChessboardEffects.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

constexpr int kOpaque = 255;
constexpr int kCell = 32;
constexpr int kHalfCell = 16;
constexpr int kGridLines = 34; // cells at 0, 32, ..., 1056
constexpr int kFullCell = kCell + 1;

EffectNext fade(TextEffectState& state, bool in)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const int p = state.m_nPos;
    // The hold ends by the stay alone, without the speed's hold scale.
    if (p > kOpaque)
        return state.hold(HoldEnd::FinishTextElseExit, 1);
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    const BlendFunction blend{std::uint8_t(std::max(p, 0)), false};
    if (in) {
        // The frame keeps each blend: the picture accumulates over the ticks.
        if (const Surface* source = state.sourcePicture())
            state.m_dcFrame.blendFrom(area, *source, area, blend);
        return EffectNext::GoOn;
    }
    switch (state.m_effect.nPictureMode) {
    case PictureMode::Picture:
        // One pass from the two pictures where it can (the frame written once, not read);
        // else the page copied whole and the strip blended over it.
        if (state.m_dcFrame.blendOverFrom(area, state.m_dcPage, state.m_dcStrip, blend.constantAlpha))
            break;
        state.copyWholeToFrame(state.m_dcPage);
        state.m_dcFrame.blendFrom(area, state.m_dcStrip, area, blend);
        break;
    case PictureMode::Text:
        // The strip blended over itself stays as it is.
        state.copyWholeToFrame(state.m_dcStrip);
        break;
    default:
        break;
    }
    return EffectNext::GoOn;
}

using DrawnCells = TextEffectState::DrawnCells;

// What the cells of a step would meet in the frame now: the drawing they left there, when
// nothing else has drawn on the frame or the source since.
DrawnCells cellsNow(const TextEffectState& state, const Surface* source, bool horizontal)
{
    DrawnCells now;
    now.frameKey = state.m_dcFrame.image().cacheKey();
    now.source = source;
    now.sourceKey = source ? source->image().cacheKey() : 0;
    now.key = state.m_effect.crBack;
    now.area = state.m_rcClient.size();
    now.horizontal = horizontal;
    return now;
}

// How wide the cells already are in the frame: 0 when that is not known.
int drawnWidth(const TextEffectState& state, const DrawnCells& now)
{
    const DrawnCells& drawn = state.m_drawnCells;
    if (!now.source || state.m_dcFrame.clip() || drawn.frameKey != now.frameKey ||
        drawn.source != now.source || drawn.sourceKey != now.sourceKey || drawn.key != now.key ||
        drawn.area != now.area || drawn.horizontal != now.horizontal)
        return 0;
    return drawn.width;
}

// Keyed copies in place of `cells` (within the frame and the effect area) from `source`, on
// a frame without a clip of its own. Such copies leave a pixel as one of them leaves it,
// however they overlap, so the cells that share their rows go as the spans of those rows,
// row after row: a cell a pixel wide is one pixel of each of its rows, and its neighbours'
// pixels follow it in memory, where a cell copied on its own would go down a column.
void copyCellsRowByRow(Surface& frame, std::vector<QRect>& cells, const Surface& source, COLORREF key)
{
    std::sort(cells.begin(), cells.end(), [](const QRect& a, const QRect& b) {
        return std::make_tuple(a.top(), a.height(), a.left()) <
               std::make_tuple(b.top(), b.height(), b.left());
    });
    std::vector<Region::Span> spans;
    for (auto first = cells.begin(); first != cells.end();) {
        const auto last = std::find_if(first, cells.end(), [&first](const QRect& cell) {
            return cell.top() != first->top() || cell.height() != first->height();
        });
        spans.clear();
        for (auto cell = first; cell != last; ++cell) {
            if (!spans.empty() && cell->left() <= spans.back().x1)
                spans.back().x1 = std::max(spans.back().x1, cell->left() + cell->width());
            else
                spans.push_back({cell->left(), cell->left() + cell->width()});
        }
        for (int y = first->top(); y < first->top() + first->height(); ++y)
            frame.copySpans(Surface::SpanCopy::Keyed, y, spans.data(), spans.data() + spans.size(), source, 0,
                            y, key);
        first = last;
    }
}

// One call of a chessboard. Along each outer line (columns of the horizontal board, rows of
// the vertical one) the cells grow p pixels; the even cells are offset half a cell back and
// also copy the line's first p pixels once they have grown half a cell. All copies are
// keyed and in place, so they gather into one copy through a clip; the hold's page copy
// puts the gathered cells first.
//
// Only a line that starts with p of a whole cell or more reaches the completion test, and
// only the test changes m_nPos: every other line draws its cells at one p, and the lines
// after it draw at the same p. Those lines add only the cells that reach the effect area
// (the grid is 1088 pixels whatever the window), and their edge cells once, as all of
// them copy the same edge. A call that starts below a whole cell draws every cell at one p,
// so of cells the frame already holds `before` wide it copies only the part beyond.
EffectNext chessboard(TextEffectState& state, bool horizontal)
{
    const Surface* source = state.sourcePicture();
    const int outerLines = horizontal ? kGridLines : kGridLines - 1;
    std::vector<QRect> cells;
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    const int outerExtent = horizontal ? area.width() : area.height();
    const int innerExtent = horizontal ? area.height() : area.width();
    // Lines and cells at or beyond these indexes lie wholly off the effect area.
    const int innerCells = std::clamp((innerExtent + kCell - 1) / kCell, 0, kGridLines);
    const DrawnCells now = cellsNow(state, source, horizontal);
    const int known = drawnWidth(state, now);
    const int entry = state.m_nPos;
    const bool oneWidth = entry < kFullCell;
    const int before = oneWidth ? known : 0;
    if (oneWidth && entry <= before)
        return EffectNext::GoOn; // the frame holds these cells already
    // A held step copies the first cells of its first lines no wider than its progress and
    // every other cell a whole cell wide: nothing the frame lacks when it holds every cell
    // that wide and the first cells of a held step that had come as far. The step still
    // counts its hold.
    const bool heldAlready =
        !oneWidth && known >= kCell && entry <= std::max(known, state.m_drawnCells.heldFrom);
    // Cells off the effect area copy nothing; of a cell the frame holds `from` wide, only
    // the part beyond.
    const auto cellAt = [horizontal, &area](int outer, int inner, int p, int from) {
        return (horizontal ? QRect(outer + from, inner, p - from, kCell)
                           : QRect(inner, outer + from, kCell, p - from))
            .intersected(area);
    };
    const auto add = [&cells, heldAlready](const QRect& cell) {
        if (!cell.isEmpty() && !heldAlready)
            cells.push_back(cell);
    };
    const auto flush = [&] {
        if (source && !cells.empty()) {
            if (state.m_dcFrame.clip())
                state.copyRectsInPlace(cells, *source, TextEffectState::Copy::Keyed);
            else
                copyCellsRowByRow(state.m_dcFrame, cells, *source, state.m_effect.crBack);
        }
        cells.clear();
    };
    bool edgesAdded = false;
    bool pageShown = false; // the hold ended and the page was copied whole
    for (int line = 0; line < outerLines; ++line) {
        const int outer = line * kCell;
        const int lineStart = state.m_nPos;
        if (lineStart < kFullCell) {
            const int p = lineStart;
            if (p <= 0 || innerCells == 0)
                continue;
            if (p >= kHalfCell && !edgesAdded) {
                // The edges were copied too when the cells were half a cell wide.
                const int from = before >= kHalfCell ? before : 0;
                for (int k = 0; k < innerCells; k += 2)
                    add(cellAt(0, k * kCell, p, from));
                edgesAdded = true;
            }
            if (outer - kHalfCell >= outerExtent)
                continue;
            for (int k = 0; k < innerCells; ++k)
                add(cellAt(k % 2 == 1 ? outer : outer - kHalfCell, k * kCell, p, before));
            continue;
        }
        for (int k = 0; k < kGridLines; ++k) {
            const int inner = k * kCell;
            const int p = state.m_nPos; // the hold lowers it between cells
            if (k % 2 == 1) {
                add(cellAt(outer, inner, p, 0));
                continue;
            }
            add(cellAt(outer - kHalfCell, inner, p, 0));
            if (p >= kHalfCell)
                add(cellAt(0, inner, p, 0));
            if (p < kFullCell)
                continue;
            if (!state.holdTick()) {
                // Held: one step back for each line until the cells are whole again.
                state.m_nPos = p - 1;
                break;
            }
            // The hold is over: the whole page, and the cycle starts again from 0.
            state.m_nHoldCount = 0;
            flush();
            state.copyWholeToFrame(state.m_dcPage);
            pageShown = true;
        }
    }
    flush();
    // What the frame now holds: the cells at one width, or the page whole once the hold has
    // ended (the cells after it copy nothing). A held step leaves the cells it passes by as
    // they were: whole cells where they were whole before.
    DrawnCells& drawn = state.m_drawnCells;
    const int heldFrom = drawn.heldFrom;
    drawn = cellsNow(state, source, horizontal);
    if (oneWidth) {
        drawn.width = state.m_nPos;
    } else if (pageShown) {
        drawn.width = DrawnCells::kWhole;
        if (source != &state.m_dcPage || state.m_dcFrame.clip())
            drawn.frameKey = 0;
    } else if (known >= kCell) {
        drawn.width = heldAlready ? known : kCell;
        drawn.heldFrom = heldAlready ? heldFrom : entry;
    } else {
        drawn.frameKey = 0;
    }
    return EffectNext::GoOn;
}

} // namespace

namespace FadeChessboardEffects {

EffectNext fadeIn(TextEffectState& state)
{
    return fade(state, true);
}

EffectNext fadeOut(TextEffectState& state)
{
    return fade(state, false);
}

EffectNext horizontalChessboard(TextEffectState& state)
{
    return chessboard(state, true);
}

EffectNext verticalChessboard(TextEffectState& state)
{
    return chessboard(state, false);
}

} // namespace FadeChessboardEffects
