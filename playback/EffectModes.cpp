#include "EffectModes.h"

#include "PixelRun.h"
#include "RotateWheelMap.h"
#include "Surface.h"
#include "UnaidedObject.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace EffectModes {

namespace {

// Integer part of the canvas diagonal.
int diagonalOf(int width, int height)
{
    return static_cast<int>(std::sqrt(double(width) * width + double(height) * height));
}

QColor opaque(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

const std::vector<COLORREF>& chosenList(const Values& v)
{
    return v.useSecondList ? v.secondList : v.firstList;
}

COLORREF cycledColour(const std::vector<COLORREF>& list, std::uint32_t index)
{
    return list[index % list.size()];
}

// Whether every pixel of `rect` (within the canvas) is `pixel`: the first row is looked at
// pixel by pixel, the others are compared with it as bytes.
bool holdsOnly(const Surface& canvas, const QRect& rect, std::uint32_t pixel)
{
    const QImage& image = canvas.image();
    const uchar* const bits = image.constBits();
    const auto bytesPerLine = std::size_t(image.bytesPerLine());
    const auto rowAt = [&](int y) {
        return bits + std::size_t(y) * bytesPerLine + std::size_t(rect.left()) * 4;
    };
    const auto* first = reinterpret_cast<const std::uint32_t*>(rowAt(rect.top()));
    if (std::any_of(first, first + rect.width(), [pixel](std::uint32_t p) { return p != pixel; }))
        return false;
    const std::size_t bytes = std::size_t(rect.width()) * 4;
    for (int y = rect.top() + 1; y <= rect.bottom(); ++y)
        if (std::memcmp(rowAt(y), first, bytes) != 0)
            return false;
    return true;
}

// Fills the canvas and notes each fill in the frame's change, so that a copy of the canvas
// can follow by the same fills instead of a copy.
class CanvasFiller
{
public:
    CanvasFiller(Surface& canvas, FrameChange& change) : m_canvas(canvas), m_change(change) {}

    Surface& canvas() { return m_canvas; }

    void fill(const QRect& rect, COLORREF colour)
    {
        const QRect r = rect.intersected(m_canvas.rect());
        if (r.isEmpty())
            return;
        if (!m_deferred)
            m_canvas.fillRect(r, colour);
        m_change.changed |= r;
        m_change.fills.push_back(Fill{r, colour});
    }

    // Fills from here on are only noted, until drawNoted draws them.
    void deferFills()
    {
        m_deferred = true;
        m_firstDeferred = m_change.fills.size();
    }

    // Draws the noted fills, as filling them one after the other would. Between two of their
    // top or bottom edges every row is covered by the same fills, so a band's first row is
    // drawn fill by fill and its other rows are copied from it where the fills cover them:
    // many narrow fills then cost about a copy of the rows they cover.
    void drawNoted()
    {
        m_deferred = false;
        const auto begin = m_change.fills.cbegin() + std::ptrdiff_t(m_firstDeferred);
        const auto end = m_change.fills.cend();
        if (m_canvas.clip()) { // the copies would pass the clip by
            for (auto fill = begin; fill != end; ++fill)
                m_canvas.fillRect(fill->rect, fill->colour);
            return;
        }
        Scratch& scratch = m_scratch;
        std::vector<int>& edges = scratch.edges;
        std::vector<const Fill*>& byLeft = scratch.byLeft;
        edges.clear();
        byLeft.clear();
        for (auto fill = begin; fill != end; ++fill) {
            edges.push_back(fill->rect.top());
            edges.push_back(fill->rect.bottom() + 1);
            byLeft.push_back(&*fill);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::sort(byLeft.begin(), byLeft.end(),
                  [](const Fill* a, const Fill* b) { return a->rect.left() < b->rect.left(); });
        QImage& image = m_canvas.image();
        uchar* const bits = image.bits();
        const auto bytesPerLine = std::size_t(image.bytesPerLine());
        const auto covers = [](const Fill& fill, int y) {
            return fill.rect.top() <= y && fill.rect.bottom() >= y;
        };
        for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
            const int top = edges[e];
            const int bottom = edges[e + 1]; // exclusive
            uchar* const first = bits + std::size_t(top) * bytesPerLine;
            for (auto fill = begin; fill != end; ++fill)
                if (covers(*fill, top))
                    fillPixelRun<PixelQuad>(reinterpret_cast<std::uint32_t*>(first) + fill->rect.left(),
                                            fill->rect.width(), pixelFromColourRef(fill->colour));
            // The covered columns, overlapping and touching spans taken as one.
            const auto copySpan = [&](int left, int right) {
                for (int y = top + 1; y < bottom; ++y)
                    std::memcpy(bits + std::size_t(y) * bytesPerLine + std::size_t(left) * 4,
                                first + std::size_t(left) * 4, std::size_t(right - left) * 4);
            };
            int left = 0;
            int right = -1; // none yet
            for (const Fill* fill : byLeft) {
                if (bottom - top < 2 || !covers(*fill, top))
                    continue;
                if (right >= 0 && fill->rect.left() <= right) {
                    right = std::max(right, fill->rect.right() + 1);
                    continue;
                }
                if (right >= 0)
                    copySpan(left, right);
                left = fill->rect.left();
                right = fill->rect.right() + 1;
            }
            if (right >= 0)
                copySpan(left, right);
        }
    }

    // Notes pixels drawn otherwise than by a fill.
    void notePainted(const QRect& rect)
    {
        m_change.changed |= rect.intersected(m_canvas.rect());
        m_painted = true;
    }
    bool painted() const { return m_painted; }

    // Leaves out a fill the canvas already shows: a colour that holds for several frames
    // then costs a read of the canvas, not a write of it and of the frame.
    void fillUnlessShown(const QRect& rect, COLORREF colour)
    {
        const QRect r = rect.intersected(m_canvas.rect());
        if (!r.isEmpty() && !holdsOnly(m_canvas, r, pixelFromColourRef(colour)))
            fill(r, colour);
    }

private:
    Surface& m_canvas;
    FrameChange& m_change;
    bool m_painted = false;
    bool m_deferred = false;
    std::size_t m_firstDeferred = 0;
    // Kept from frame to frame (per thread: modes draw on any thread).
    struct Scratch
    {
        std::vector<int> edges;
        std::vector<const Fill*> byLeft;
    };
    static thread_local Scratch m_scratch;
};

thread_local CanvasFiller::Scratch CanvasFiller::m_scratch;

void drawFlash(CanvasFiller& canvas, const Values& v, std::uint32_t f)
{
    if (v.firstList.empty())
        return;
    const QRect whole = canvas.canvas().rect();
    const std::uint32_t index = f / std::uint32_t(v.bandWidth);
    if (!v.useSecondList)
        canvas.fillUnlessShown(whole, cycledColour(v.firstList, index));
    else if (v.secondList.size() >= 2)
        canvas.fillUnlessShown(whole, cycledColour(v.secondList, index));
}

void drawGradient(CanvasFiller& canvas, const Values& v, std::uint32_t f)
{
    const QRect whole = canvas.canvas().rect();
    const std::uint32_t s = f / std::uint32_t(v.bandWidth);
    switch (v.rampVariant) {
    case 0:
        if (std::int32_t(f) > 0) {
            const auto g = std::uint8_t(s % 256);
            canvas.fillUnlessShown(whole, makeColourRef(g, g, g));
        }
        break;
    case 1: {
        const std::uint32_t t = s % 768;
        const auto fade = std::uint8_t(255 - t % 256);
        const std::uint32_t band = t / 256;
        canvas.fillUnlessShown(
            whole, makeColourRef(band == 0 ? fade : 0, band == 1 ? fade : 0, band == 2 ? fade : 0));
        break;
    }
    case 2: {
        const std::uint32_t t = s % 1280;
        const auto r = std::uint8_t(t % 256);
        const auto fall = std::uint8_t(255 - r);
        const COLORREF hues[5] = {makeColourRef(255, r, 0), makeColourRef(fall, 255, 0),
                                  makeColourRef(0, 255, r), makeColourRef(0, fall, 255),
                                  makeColourRef(r, 0, 255)};
        canvas.fillUnlessShown(whole, hues[t / 256]);
        break;
    }
    case 4:
        if (v.useSecondList) {
            if (v.secondList.size() >= 2)
                canvas.fillUnlessShown(whole, cycledColour(v.secondList, s));
        } else if (!v.firstList.empty()) {
            canvas.fillUnlessShown(whole, cycledColour(v.firstList, s));
        }
        break;
    default:
        break;
    }
}

// Rotate-flip of the canvas (rotated clockwise by `turn`, then mirrored left to right),
// drawn back stretched to the canvas size: the pile stands at the bottom (0), the right
// (90), the top (180) or the left (270). False where the turn leaves the canvas as it is.
bool turnStack(Surface& canvas, int turn)
{
    if ((turn == 0 || turn == 180) && !canvas.clip()) {
        // A mirror at the canvas's own size: rows reversed or swapped in place.
        QImage& image = canvas.image();
        const int height = canvas.height();
        const int width = canvas.width();
        const auto rowAt = [&](int y) { return reinterpret_cast<std::uint32_t*>(image.scanLine(y)); };
        if (turn == 0) {
            for (int y = 0; y < height; ++y)
                std::reverse(rowAt(y), rowAt(y) + width);
        } else {
            for (int y = 0; y < height / 2; ++y)
                std::swap_ranges(rowAt(y), rowAt(y) + width, rowAt(height - 1 - y));
        }
        return true;
    }
    QImage turned;
    switch (turn) {
    case 0:
        turned = canvas.image().mirrored(true, false);
        break;
    case 180: // half a turn and a mirror left to right: a mirror top to bottom
        turned = canvas.image().mirrored(false, true);
        break;
    case 90:
    case 270:
        turned = canvas.image().transformed(QTransform().rotate(turn)).mirrored(true, false);
        break;
    default:
        return false;
    }
    const Surface source(turned);
    canvas.stretchFrom(canvas.rect(), source, source.rect());
    return true;
}

// The pile is bands b high across the whole canvas, drawn where turnStack would put them:
// mirrored top to bottom at 180; at 90 and 270 each column takes the band of the row
// turnStack's stretch picks for it (at 90 row r of the pile becomes column r, at 270
// column height - 1 - r, spread over the width). Each band's colour is filled only where
// the canvas does not show it yet. False where the canvas is turned as it stands instead.
bool drawStack(CanvasFiller& filler, const Values& v, std::uint32_t f)
{
    Surface& canvas = filler.canvas();
    const int b = v.bandWidth;
    const int width = canvas.width();
    const int height = canvas.height();
    if (v.firstList.empty())
        return false;
    const auto n = std::uint32_t(height / b + 1);
    const auto perCycle = std::uint32_t(CUnaidedObject::GetSumCount(int(n)));
    const std::uint32_t cycle = f / perCycle;
    std::uint32_t row = f % perCycle;
    const std::vector<COLORREF>& list = chosenList(v);
    std::uint32_t free = n; // rows not yet piled
    while (free > 0 && row >= free) {
        row -= free;
        --free;
    }
    const std::uint32_t landed = n - free;
    const std::uint32_t first = cycle * n;
    // The falling band is drawn over the pile.
    const auto colourOf = [&](std::uint32_t band) -> COLORREF {
        if (list.empty())
            return 0;
        if (band == row)
            return cycledColour(list, first + landed);
        return band >= free ? cycledColour(list, first + (n - 1 - band)) : 0;
    };
    const int turn = v.stackTurn;
    if (turn == 90 || turn == 270) {
        // Columns [start, x) take one band.
        const auto bandOfColumn = [&](int x) {
            const auto r = int((2LL * x + 1) * height / (2LL * width));
            return std::uint32_t((turn == 90 ? r : height - 1 - r) / b);
        };
        int start = 0;
        for (int x = 1; x <= width; ++x) {
            const std::uint32_t band = bandOfColumn(start);
            if (x < width && bandOfColumn(x) == band)
                continue;
            filler.fillUnlessShown(QRect(start, 0, x - start, height), colourOf(band));
            start = x;
        }
        return true;
    }
    for (std::uint32_t band = 0; band < n; ++band) {
        const QRect rows = QRect(0, int(band) * b, width, b).intersected(canvas.rect());
        if (rows.isEmpty())
            continue;
        filler.fillUnlessShown(
            turn == 180 ? QRect(0, height - 1 - rows.bottom(), width, rows.height()) : rows, colourOf(band));
    }
    return true;
}

// The wheel grows by one sector a frame up to its b-degree sectors all round; sector j
// shows colour f - j, over the higher sectors, so each pixel shows the lowest sector that
// covers it, as the wheel's map holds it.
void drawRotate(Surface& canvas, const Values& v, std::uint32_t f)
{
    if (v.firstList.empty())
        return;
    const int b = v.bandWidth;
    float sectors = 360.0f / float(b);
    if (std::int32_t(f + 1) >= 0 && sectors > float(f))
        sectors = float(f) + 1;
    QImage& image = canvas.image();
    const RotateWheelMap& map =
        RotateWheelMap::of({image.size(), image.format(), image.devicePixelRatio(), b, v.clockwise != 0});
    const int last = std::min(int(sectors), RotateWheelMap::topSector(b));
    std::vector<std::uint32_t> colours(std::size_t(last) + 1);
    for (int j = 0; j <= last; ++j) {
        const std::uint32_t back = f - std::uint32_t(j); // wraps below 0 by design
        colours[std::size_t(j)] =
            pixelFromColourRef(v.useSecondList ? pickColour(v, back + 1) : cycledColour(v.firstList, back));
    }
    map.paint(image, colours.data(), last);
}

// A rectangle outline drawn with a square-cornered pen b wide centred on it. Its edges lie
// (k + 1/2) b from a whole-pixel centre line, so the pen's sides fall on whole pixels and
// the anti-aliased outline is exactly four solid bands. Edges far off the canvas are
// brought to just outside it.
void outline(CanvasFiller& filler, const QRectF& rect, int b, COLORREF colour)
{
    const Surface& canvas = filler.canvas();
    const auto edge = [](double value, int limit) {
        return int(std::lround(std::clamp(value, -1.0, double(limit) + 1)));
    };
    const double half = b / 2.0;
    const int W = canvas.width();
    const int H = canvas.height();
    const int outerLeft = edge(rect.left() - half, W);
    const int outerTop = edge(rect.top() - half, H);
    const int outerRight = edge(rect.left() + rect.width() + half, W);
    const int outerBottom = edge(rect.top() + rect.height() + half, H);
    const int innerLeft = edge(rect.left() + half, W);
    const int innerTop = edge(rect.top() + half, H);
    const int innerRight = edge(rect.left() + rect.width() - half, W);
    const int innerBottom = edge(rect.top() + rect.height() - half, H);
    const QRect outer(QPoint(outerLeft, outerTop), QPoint(outerRight - 1, outerBottom - 1));
    if (innerRight <= innerLeft || innerBottom <= innerTop) {
        filler.fill(outer, colour);
        return;
    }
    filler.fill(QRect(outerLeft, outerTop, outer.width(), innerTop - outerTop), colour);
    filler.fill(QRect(outerLeft, innerBottom, outer.width(), outerBottom - innerBottom), colour);
    filler.fill(QRect(outerLeft, innerTop, innerLeft - outerLeft, innerBottom - innerTop), colour);
    filler.fill(QRect(innerRight, innerTop, outerRight - innerRight, innerBottom - innerTop), colour);
}

void drawOutlines(CanvasFiller& filler, const Values& v, std::uint32_t f)
{
    Surface& canvas = filler.canvas();
    const bool symmetric = v.mode == Symmetric;
    if (symmetric ? (v.bandVariant < 0 || v.bandVariant > 3) : (v.shape != 0 && v.shape != 1))
        return;
    const int b = v.bandWidth;
    const int width = canvas.width();
    const int height = canvas.height();
    const auto n = std::uint32_t(diagonalOf(width, height) / (2LL * b));
    // The smaller of n + 1 and f, compared as signed values.
    const std::int64_t limit = std::min<std::int64_t>(std::int64_t(n) + 1, std::int32_t(f));
    const std::uint32_t count = limit > 0 ? std::uint32_t(limit) : 0;
    const double halfW = width / 2;
    const double halfH = height / 2;
    // Outwards the outline grows from the centre; inwards it is counted from the outside.
    const bool outwards = symmetric ? (v.bandVariant == 0 || v.bandVariant == 2) : v.outward != 0;
    // Only circles are stroked by the painter; the squares and bands are filled as their
    // four solid sides, and a painter made for nothing costs more than a small frame.
    std::optional<QPainter> painter;
    if (!symmetric && v.shape == 1 && count > 0) {
        painter.emplace(&canvas.image());
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
    } else {
        filler.deferFills();
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        const COLORREF colour = pickColour(v, f - k);
        const double ring = outwards ? double(k) : double(n) - double(k);
        const double half = (ring + 0.5) * b;
        const double side = (2 * ring + 1) * b;
        if (symmetric) {
            const bool vertical = v.bandVariant < 2;
            outline(filler,
                    vertical ? QRectF(halfW - half, -b, side, height + 2.0 * b)
                             : QRectF(-b, halfH - half, width + 2.0 * b, side),
                    b, colour);
        } else if (v.shape == 0) {
            outline(filler, QRectF(halfW - half, halfH - half, side, side), b, colour);
        } else {
            QPen pen(opaque(colour));
            pen.setWidthF(b);
            painter->setPen(pen);
            const QRectF circle(halfW - half, halfH - half, side, side);
            painter->drawEllipse(circle);
            // The pen reaches half its width beyond the circle; the smoothing a pixel more.
            const double reach = b / 2.0 + 2;
            filler.notePainted(circle.adjusted(-reach, -reach, reach, reach).toAlignedRect());
        }
    }
    if (!painter)
        filler.drawNoted();
}

// std::llround of a finite value below 2^62 in magnitude, without a call into the maths
// library for every row: the truncated whole part, and the fraction (exact) decides.
std::int64_t roundedHalfAway(double value)
{
    const auto whole = static_cast<std::int64_t>(value);
    const double fraction = value - double(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// The stripes row by row as runs of one band each: pixel x of a row lies on line
// min((u0 + x step) >> 32, lastLine), and band k holds lines kb to kb + b - 1. Where each
// band's run ends follows from the same fixed-point positions, stepped from band to band as
// a whole quotient and its remainder, so each run holds exactly the pixels a lookup per
// pixel would give its band, without a division per run.
class StripeRows
{
public:
    // firstU0 and lastU0: pixel 0 of the first and the last row, which bound every other
    // row's positions.
    StripeRows(std::int64_t step, int lines, int b, int width, std::int64_t firstU0, std::int64_t lastU0,
               const std::vector<COLORREF>& list, std::uint32_t f)
        : m_step(step), m_lastLine(lines - 1), m_b(b), m_m(std::abs(step))
    {
        const std::int64_t lastBand = m_lastLine / b;
        m_end = step > 0 ? lastBand : 0;
        // Runs of whole blocks may step past the last band: the bands beyond it keep its colour.
        const std::int64_t across = std::int64_t(width - 1) * step;
        const std::int64_t highest = std::max({firstU0, lastU0, firstU0 + across, lastU0 + across});
        const std::int64_t bands = std::max(lastBand, std::max<std::int64_t>(highest >> 32, 0) / b) + 1;
        m_colours.resize(std::size_t(bands));
        for (std::int64_t band = 0; band < bands; ++band)
            m_colours[std::size_t(band)] =
                pixelFromColourRef(cycledColour(list, std::uint32_t(std::min(band, lastBand)) + f));
        if (step != 0 && b <= m_lastLine) {
            const std::int64_t bandSpan = std::int64_t(b) << 32;
            m_dq = bandSpan / m_m;
            m_dr = bandSpan % m_m;
            m_drUnder = m_dr - m_m;
            m_blocks = m_dq >= 1 && m_dq + 1 <= kPixelBlock;
        }
    }

    // Fills [from, to) of a row whose pixel 0 lies at u0; no pixel there is before the
    // first line.
    void fill(std::uint32_t* row, std::int64_t from, std::int64_t to, std::int64_t u0) const
    {
#if defined(LED_PIXEL_RUN_AVX2)
        if (pixelRunAvx2()) {
            fillAvx2(row, from, to, u0);
            return;
        }
#endif
        fillWith<PixelQuad>(row, from, to, u0);
    }

private:
#if defined(LED_PIXEL_RUN_AVX2)
    __attribute__((target("avx2"))) void fillAvx2(std::uint32_t* row, std::int64_t from, std::int64_t to,
                                                  std::int64_t u0) const
    {
        fillWith<PixelOctet>(row, from, to, u0);
    }
#endif

    template <typename Vector>
    __attribute__((always_inline)) void fillWith(std::uint32_t* row, std::int64_t from, std::int64_t to,
                                                 std::int64_t u0) const
    {
        if (from >= to)
            return;
        const std::uint32_t* const colours = m_colours.data();
        // Lines and band widths are 32-bit values: a 32-bit division is the quicker.
        std::int64_t band =
            std::uint32_t(std::min((u0 + from * m_step) >> 32, m_lastLine)) / std::uint32_t(m_b);
        if (m_step == 0 || band == m_end) {
            fillPixelRun<Vector>(row + from, to - from, colours[band]);
            return;
        }
        // A band's run ends before pixel q + 1, q = floor(M / m): rising, M + 1 is how far
        // pixel 0 lies below the next band; falling, M is how far it lies above this band's
        // first line. From band to band M grows by b whole lines.
        const std::int64_t towards = m_step > 0 ? 1 : -1;
        const std::int64_t M = m_step > 0 ? (((band + 1) * m_b) << 32) - u0 - 1 : u0 - ((band * m_b) << 32);
        std::int64_t q = M / m_m;
        // The remainder is kept less the divisor, in [-m, 0): a band's carry is then one
        // addition and a choice, which bounds how fast the runs follow each other.
        std::int64_t under = M % m_m - m_m;
        const auto nextBand = [&] {
            band += towards;
            const std::int64_t kept = under + m_dr;
            const std::int64_t carried = under + m_drUnder;
            const bool carry = kept >= 0;
            q += m_dq + carry;
            under = carry ? carried : kept;
        };
        std::int64_t x = from;
        // Runs no longer than a block, a block's length or more from the row's end, are
        // written a whole block at once: the runs after each overwrite what spills past its
        // end. None of them is empty.
        if (m_blocks) {
            while (q + 1 + kPixelBlock <= to) {
                fillPixelBlock<Vector>(row + x, colours[band]);
                x = q + 1;
                nextBand();
            }
        }
        for (;;) {
            const std::int64_t next = q + 1;
            if (next >= to || (m_step > 0 ? band >= m_end : band <= m_end)) {
                fillPixelRun<Vector>(row + x, to - x, colours[band]);
                return;
            }
            fillPixelRun<Vector>(row + x, next - x, colours[band]);
            x = std::max(x, next);
            nextBand();
        }
    }

    std::int64_t m_step; // line position per pixel, 32 fractional bits
    std::int64_t m_lastLine;
    std::int64_t m_b;
    std::int64_t m_m;   // |step|
    std::int64_t m_end; // the band that runs to the row's end
    std::int64_t m_dq = 0;
    std::int64_t m_dr = 0;
    std::int64_t m_drUnder = 0; // m_dr - m
    bool m_blocks = false;
    std::vector<std::uint32_t> m_colours; // by band
};

// The stripes are 2D lines b wide, one per pivot, drawn in order so that each overdraws
// the last: a pixel shows the highest line whose pen covers it. The lines run parallel and
// reach 2D beyond their pivots either way, so their ends (and round caps) lie off the
// canvas; each pixel's line follows from its distance to the first one, which saves
// stroking thousands of wide lines a frame.
void drawMove(Surface& canvas, const Values& v, std::uint32_t f, FrameChange& change)
{
    const std::vector<COLORREF>& list = chosenList(v);
    if (v.firstList.empty() || list.empty())
        return;
    constexpr double kPi = 3.141592653;
    const int b = v.bandWidth;
    const int w = canvas.width();
    const int h = canvas.height();
    const int lines = 2 * diagonalOf(w, h);
    // The rows below decide the direction for every angle: from 181 to 359 degrees the
    // stripes move towards 540 - a (0 right, 90 up), so the designer's "right-down" (-45,
    // read as 225) moves right and down and its "left-down" (-135, read as 315) left and down.
    int a = v.moveDegrees % 360;
    if (a != 180 && a != -180 && a < 0)
        a = (std::abs(a) + 180) % 360;

    // The first pivot, the step from one pivot to the next, and the turn of the lines: along
    // (sin, cos) of theta from a pivot on a horizontal edge, along (cos, -sin) from one on a
    // vertical edge.
    int theta = 0;
    QPointF pivot;
    QPointF step;
    bool vertical = true;
    if (a == 180 || a == -180) {
        pivot = {0, h - 1.0}, step = {1, 0};
    } else if (a <= 45) {
        theta = a, pivot = {w - 1.0, 0}, step = {-1, 0};
    } else if (a <= 89) {
        theta = a - 90, pivot = {w - 1.0, 0}, step = {0, 1}, vertical = false;
    } else if (a <= 135) {
        theta = a - 90, pivot = {0, 0}, step = {0, 1}, vertical = false;
    } else if (a <= 179) {
        theta = a - 180, pivot = {0, 0}, step = {1, 0};
    } else if (a <= 225) {
        theta = 180 - a, pivot = {w - 1.0, h - 1.0}, step = {-1, 0};
    } else if (a <= 269) {
        theta = 270 - a, pivot = {w - 1.0, h - 1.0}, step = {0, -1}, vertical = false;
    } else if (a <= 315) {
        theta = 270 - a, pivot = {0, h - 1.0}, step = {0, -1}, vertical = false;
    } else {
        theta = 360 - a, pivot = {0, h - 1.0}, step = {1, 0};
    }
    const double c = std::cos(theta * kPi / 180.0);
    const double s = std::sin(theta * kPi / 180.0);
    const QPointF along = vertical ? QPointF(s, c) : QPointF(c, -s);
    const QPointF normal(-along.y(), along.x());
    // Distance between neighbouring lines, and the pen's half width in pivot steps.
    const double spacing = step.x() * normal.x() + step.y() * normal.y();
    if (std::abs(spacing) < 1e-9)
        return;
    // A pen wider than all the lines together covers the canvas with the last line.
    const double reach = std::min(b / (2.0 * std::abs(spacing)), 4.0 * lines + 4);
    // Line parameter of a pixel centre: its distance from the first line in pivot steps.
    const double perX = normal.x() / spacing;
    const double perY = normal.y() / spacing;
    const double origin = -(pivot.x() * normal.x() + pivot.y() * normal.y()) / spacing;

    // The highest covering line is the whole part of t + reach, stepped along each row in
    // fixed point (32 fractional bits); the pen reaches at least half a step, so some line
    // covers every pixel past the first line. Each row's pixels before the first line keep
    // their value.
    constexpr double kOne = 4294967296.0;
    const auto stepPerPixel = static_cast<std::int64_t>(std::llround(perX * kOne));
    const auto rowStart = [&](int y) {
        return roundedHalfAway((origin + (y + 0.5) * perY + 0.5 * perX + reach) * kOne);
    };
    // Bands of a few pixels are looked up pixel by pixel; wider ones are filled run by run.
    const bool byRuns = std::abs(perX) * 4 <= b;
    std::optional<StripeRows> stripes;
    std::vector<std::uint32_t> colourOfLine;
    if (byRuns) {
        stripes.emplace(stepPerPixel, lines, b, w, rowStart(0), rowStart(h - 1), list, f);
    } else {
        colourOfLine.assign(std::size_t(lines), 0);
        for (int first = 0; first < lines; first += b) {
            const std::uint32_t pixel = pixelFromColourRef(cycledColour(list, std::uint32_t(first / b) + f));
            std::fill(colourOfLine.begin() + first, colourOfLine.begin() + std::min(first + b, lines), pixel);
        }
    }
    uchar* const bits = canvas.image().bits();
    const auto stride = std::size_t(canvas.image().bytesPerLine());
    // A row copied where it is wanted as soon as it is painted is read from the cache, not
    // from memory as a copy of the whole canvas afterwards would read it.
    Surface* const mirror =
        change.mirror && change.mirror != &canvas && !change.mirror->clip() ? change.mirror : nullptr;
    const QRect mirrored =
        mirror ? change.mirrorArea.intersected(canvas.rect()).intersected(mirror->rect()) : QRect();
    uchar* const mirrorBits = mirrored.isEmpty() ? nullptr : mirror->image().bits();
    const auto mirrorStride = mirrorBits ? std::size_t(mirror->image().bytesPerLine()) : 0;
    // The rows' starts first: apart from the rows' fills they follow each other quicker.
    std::vector<std::int64_t> starts(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        starts[std::size_t(y)] = rowStart(y);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride);
        const std::int64_t u0 = starts[std::size_t(y)];
        // The pixels at or past the first line: [from, to).
        std::int64_t from = 0;
        std::int64_t to = w;
        if (stepPerPixel > 0 && u0 < 0)
            from = std::min<std::int64_t>(w, (-u0 + stepPerPixel - 1) / stepPerPixel);
        else if (stepPerPixel < 0)
            to = u0 < 0 ? 0 : std::min<std::int64_t>(w, u0 / -stepPerPixel + 1);
        else if (stepPerPixel == 0 && u0 < 0)
            to = 0;
        if (byRuns) {
            stripes->fill(row, from, to, u0);
        } else {
            const std::uint32_t* const colours = colourOfLine.data();
            const std::int64_t lastLine = lines - 1;
            std::int64_t u = u0 + from * stepPerPixel;
            for (std::int64_t x = from; x < to; ++x, u += stepPerPixel)
                row[x] = colours[std::min(u >> 32, lastLine)];
        }
        if (mirrorBits && y >= mirrored.top() && y <= mirrored.bottom())
            std::memcpy(mirrorBits + std::size_t(y) * mirrorStride + std::size_t(mirrored.left()) * 4,
                        row + mirrored.left(), std::size_t(mirrored.width()) * 4);
    }
    change.mirrored = mirror != nullptr;
}

} // namespace

COLORREF pickColour(const Values& v, std::uint32_t index)
{
    if (v.bandWidth <= 0 || v.firstList.empty())
        return 0;
    if (!v.useSecondList)
        return cycledColour(v.firstList, index);
    return v.secondList.size() < 2 ? 0 : cycledColour(v.secondList, index);
}

bool drawFrame(Surface& canvas, const Values& v, std::uint32_t frame, QRect* changed)
{
    FrameChange change;
    const bool drawn = drawFrame(canvas, v, frame, change);
    if (changed)
        *changed = change.changed;
    return drawn;
}

bool drawFrame(Surface& canvas, const Values& v, std::uint32_t frame, FrameChange& change)
{
    change.changed = QRect();
    change.onlyFills = false;
    change.fills.clear();
    change.mirrored = false;
    if (v.mode < Move || v.mode > Symmetric)
        return false;
    CanvasFiller filler(canvas, change);
    // Every mode divides by the band width: without one nothing is drawn, but the stack
    // still turns the canvas as it stands.
    if (canvas.isNull()) {
    } else if (v.bandWidth <= 0) {
        if (v.mode == Stack && turnStack(canvas, v.stackTurn))
            filler.notePainted(canvas.rect());
    } else {
        switch (v.mode) {
        case Move:
            drawMove(canvas, v, frame, change);
            filler.notePainted(canvas.rect());
            break;
        case Flash:
            drawFlash(filler, v, frame);
            break;
        case Stack:
            if (!drawStack(filler, v, frame) && turnStack(canvas, v.stackTurn))
                filler.notePainted(canvas.rect());
            break;
        case Gradient:
            drawGradient(filler, v, frame);
            break;
        case Diffuse:
        case Symmetric:
            drawOutlines(filler, v, frame);
            break;
        case Rotate:
            drawRotate(canvas, v, frame);
            filler.notePainted(canvas.rect());
            break;
        default:
            break;
        }
    }
    change.onlyFills = !filler.painted();
    return true;
}

namespace {

constexpr double kAnglePi = 3.141592653;

std::int32_t degreesOf(double radians)
{
    const double degrees = radians * 180.0 / kAnglePi;
    return std::isfinite(degrees) && std::abs(degrees) < 2e9 ? std::int32_t(degrees) : 0;
}

// The designer's four sides are compared as they stand: turned into degrees they may fall
// just short of a whole number.
std::int32_t designersSideOf(double angle)
{
    const double sides[4] = {0.0, 1.57079632675, 3.1415926535, 4.71238898025};
    const auto side = std::find(std::begin(sides), std::end(sides), angle);
    return side == std::end(sides) ? -1 : std::int32_t(90 * (side - std::begin(sides)));
}

} // namespace

Values valuesOf(const EffectFileRecord& effect, StackSides sides)
{
    Values v;
    v.mode = effect.nEffectKind;
    v.bandWidth = effect.nStep;
    v.moveDegrees = degreesOf(effect.dAngle);
    // Whole degrees are not reduced: only 0, 90, 180 and 270 turn the pile.
    v.stackTurn = sides == StackSides::WholeDegrees ? v.moveDegrees : designersSideOf(effect.dAngle);
    v.rampVariant = effect.nColorScheme;
    v.outward = effect.bDiffuseOut;
    v.shape = effect.nDiffuseShape;
    v.useSecondList = effect.bGradientTransition;
    v.clockwise = effect.bClockwise;
    v.bandVariant = effect.nSymmetricMode;
    v.firstList = effect.vecKeyColors;
    v.secondList = effect.vecTransColors;
    return v;
}

} // namespace EffectModes
