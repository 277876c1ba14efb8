#include "FadeChessboardEffects.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kOpaque = 255;
constexpr int kCell = 32;
constexpr int kHalfCell = 16;
constexpr int kGridLines = 34; // cells at 0, 32, ..., 1056
constexpr int kFullCell = kCell + 1;
// From this frame size on the cells of a chessboard step go one by one (measured: on a 4K
// frame they cost a third of the clipped copy; up to full HD the clipped copy costs less).
constexpr std::size_t kOneByOneArea = 2048 * 2048;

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
    const bool oneWidth = state.m_nPos < kFullCell;
    const int before = oneWidth ? drawnWidth(state, now) : 0;
    if (oneWidth && state.m_nPos <= before)
        return EffectNext::GoOn; // the frame holds these cells already
    // Cells off the effect area copy nothing; of a cell the frame holds `from` wide, only
    // the part beyond.
    const auto cellAt = [horizontal, &area](int outer, int inner, int p, int from) {
        return (horizontal ? QRect(outer + from, inner, p - from, kCell)
                           : QRect(inner, outer + from, kCell, p - from))
            .intersected(area);
    };
    const auto add = [&cells](const QRect& cell) {
        if (!cell.isEmpty())
            cells.push_back(cell);
    };
    const auto flush = [&] {
        if (source && !cells.empty()) {
            const QSize size = state.m_dcFrame.rect().size();
            if (state.m_dcFrame.clip() ||
                std::size_t(size.width()) * std::size_t(size.height()) < kOneByOneArea) {
                state.copyRectsInPlace(cells, *source, TextEffectState::Copy::Keyed);
            } else {
                // Keyed copies in place leave a pixel as one of them leaves it, however they
                // overlap: without a clip of the frame's to give way to, the cells go one by
                // one, and no clip is made of a thousand cells at every tick (its rows of
                // spans a large allocation each time).
                for (const QRect& cell : cells)
                    state.m_dcFrame.keyedCopyFrom(cell, *source, cell, state.m_effect.crBack);
            }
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
    // ended (the cells after it copy nothing); a held step's cells are of many widths.
    DrawnCells& drawn = state.m_drawnCells;
    drawn = cellsNow(state, source, horizontal);
    if (oneWidth)
        drawn.width = state.m_nPos;
    else if (pageShown && source == &state.m_dcPage && !state.m_dcFrame.clip())
        drawn.width = DrawnCells::kWhole;
    else
        drawn.frameKey = 0;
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
