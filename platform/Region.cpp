#include "Region.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using Span = Region::Span;

// Rows beyond this distance from the origin lie outside every surface; a shape reaching
// further is cut there, so that a wild coordinate cannot make a region of billions of rows.
constexpr int kRowLimit = 1 << 16;

int limitRow(int y)
{
    return std::clamp(y, -kRowLimit, kRowLimit);
}

// Adds [x0, x1) to sorted disjoint spans, merging what touches it.
void addSpan(std::vector<Span>& spans, int x0, int x1)
{
    if (x0 >= x1)
        return;
    if (!spans.empty() && x0 <= spans.back().x1) {
        spans.back().x1 = std::max(spans.back().x1, x1);
        return;
    }
    spans.push_back({x0, x1});
}

// The pixels whose centres lie in [left, right] of a row.
void addCentreSpan(std::vector<Span>& spans, double left, double right)
{
    const double first = std::ceil(left - 0.5);
    const double end = std::ceil(right - 0.5);
    const double lo = double(std::numeric_limits<int>::min() / 2);
    const double hi = double(std::numeric_limits<int>::max() / 2);
    addSpan(spans, int(std::clamp(first, lo, hi)), int(std::clamp(end, lo, hi)));
}

bool applyOp(RegionOp op, bool inFirst, bool inSecond)
{
    switch (op) {
    case RegionOp::And:
        return inFirst && inSecond;
    case RegionOp::Or:
        return inFirst || inSecond;
    case RegionOp::Xor:
        return inFirst != inSecond;
    case RegionOp::Diff:
        return inFirst && !inSecond;
    case RegionOp::Copy:
        return inFirst;
    }
    return false;
}

// Sweeps the edges of two span lists into `out` (reused from row to row), keeping where
// the operation holds.
void combineRow(const Span* a, const Span* aEnd, const Span* b, const Span* bEnd, RegionOp op,
                std::vector<Span>& out)
{
    out.clear();
    bool inA = false;
    bool inB = false;
    bool inside = false;
    int start = 0;
    while (a != aEnd || b != bEnd) {
        const int nextA = a != aEnd ? (inA ? a->x1 : a->x0) : std::numeric_limits<int>::max();
        const int nextB = b != bEnd ? (inB ? b->x1 : b->x0) : std::numeric_limits<int>::max();
        const int x = std::min(nextA, nextB);
        if (nextA == x) {
            if (inA)
                ++a;
            inA = !inA;
        }
        if (nextB == x) {
            if (inB)
                ++b;
            inB = !inB;
        }
        const bool now = applyOp(op, inA, inB);
        if (now && !inside)
            start = x;
        else if (!now && inside)
            addSpan(out, start, x);
        inside = now;
    }
}

// Puts the corners of a box in order; false when the box holds no pixel.
bool normaliseBox(int& left, int& top, int& right, int& bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return left != right && limitRow(top) != limitRow(bottom);
}

} // namespace

Region Region::rectangle(int left, int top, int right, int bottom)
{
    Region region;
    if (!normaliseBox(left, top, right, bottom))
        return region;
    region.m_top = limitRow(top);
    region.reserveRows(limitRow(bottom) - limitRow(top), 1);
    const std::vector<Span> row{{left, right}};
    for (int y = limitRow(top); y < limitRow(bottom); ++y)
        region.appendRow(row);
    return region;
}

Region Region::rectangles(const std::vector<QRect>& rects)
{
    // Rows between two consecutive top or bottom edges share their spans. The rectangles
    // are taken in the order of their tops, and each band looks only at those that reach
    // it, so that many small rectangles (the cells of a board) cost little per band.
    struct Piece
    {
        int top;
        int bottom;
        Span span;
    };
    std::vector<Piece> pieces;
    pieces.reserve(rects.size());
    std::vector<int> edges;
    edges.reserve(2 * rects.size());
    for (const QRect& r : rects) {
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const int top = limitRow(r.y());
        const int bottom = limitRow(r.y() + r.height());
        if (top >= bottom)
            continue;
        pieces.push_back({top, bottom, {r.x(), r.x() + r.width()}});
        edges.push_back(top);
        edges.push_back(bottom);
    }
    Region region;
    if (edges.empty())
        return region;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.top < b.top; });
    region.m_top = edges.front();
    region.reserveRows(edges.back() - edges.front(), 2);
    std::vector<Piece> active;
    std::vector<Span> spans;
    std::vector<Span> row;
    std::size_t next = 0;
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        const int y = edges[band];
        active.erase(
            std::remove_if(active.begin(), active.end(), [y](const Piece& p) { return p.bottom <= y; }),
            active.end());
        while (next < pieces.size() && pieces[next].top <= y)
            active.push_back(pieces[next++]);
        spans.clear();
        for (const Piece& p : active)
            spans.push_back(p.span);
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        row.clear();
        for (const Span& span : spans)
            addSpan(row, span.x0, span.x1);
        for (int r = y; r < edges[band + 1]; ++r)
            region.appendRow(row);
    }
    region.trim();
    return region;
}

Region Region::ellipse(int left, int top, int right, int bottom)
{
    Region region;
    if (!normaliseBox(left, top, right, bottom))
        return region;
    const double cx = (double(left) + right) / 2.0;
    const double cy = (double(top) + bottom) / 2.0;
    const double rx = (double(right) - left) / 2.0;
    const double ry = (double(bottom) - top) / 2.0;
    region.m_top = limitRow(top);
    region.reserveRows(limitRow(bottom) - limitRow(top), 1);
    std::vector<Span> row;
    for (int y = limitRow(top); y < limitRow(bottom); ++y) {
        row.clear();
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy < 1.0) {
            const double half = rx * std::sqrt(1.0 - dy * dy);
            addCentreSpan(row, cx - half, cx + half);
        }
        region.appendRow(row);
    }
    region.trim();
    return region;
}

Region Region::polygon(const std::vector<QPoint>& points, FillRule rule)
{
    Region region;
    if (points.size() < 3)
        return region;
    int minY = points.front().y();
    int maxY = minY;
    for (const QPoint& p : points) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    minY = limitRow(minY);
    maxY = limitRow(maxY);
    // The edges that cross rows, taken once: a region is made at every tick of an effect,
    // and on a small window the walk over the points for every row cost more than the copy
    // through the region. Each crossing is computed as the points give it, in the same
    // order of operations, so that it falls on the same side of a pixel centre.
    struct Edge
    {
        double x;  // of the edge's first point
        double y;  // of the edge's first point
        double dx; // to the second point
        double dy;
        double top;
        double bottom;
        int direction; // 1 downwards
    };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPoint& p = points[i];
        const QPoint& q = points[i + 1 < points.size() ? i + 1 : 0];
        if (p.y() == q.y())
            continue;
        const bool down = p.y() < q.y();
        edges.push_back({double(p.x()), double(p.y()), double(q.x()) - p.x(), double(q.y()) - p.y(),
                         double(down ? p.y() : q.y()), double(down ? q.y() : p.y()), down ? 1 : -1});
    }
    struct Crossing
    {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    crossings.reserve(edges.size());
    std::vector<Span> row;
    region.m_top = minY;
    region.reserveRows(maxY - minY, 1);
    for (int y = minY; y < maxY; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges) {
            if (yc < e.top || yc >= e.bottom)
                continue;
            // Sorted as they come: a row crosses a few edges.
            const Crossing crossing{e.x + (yc - e.y) * e.dx / e.dy, e.direction};
            auto at = crossings.end();
            crossings.push_back(crossing);
            while (at != crossings.begin() && std::prev(at)->x > crossing.x) {
                *at = *std::prev(at);
                --at;
            }
            *at = crossing;
        }
        row.clear();
        if (rule == FillRule::Alternate) {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                addCentreSpan(row, crossings[i].x, crossings[i + 1].x);
        } else {
            int winding = 0;
            double start = 0;
            for (const Crossing& c : crossings) {
                const int before = winding;
                winding += c.direction;
                if (before == 0 && winding != 0)
                    start = c.x;
                else if (before != 0 && winding == 0)
                    addCentreSpan(row, start, c.x);
            }
        }
        region.appendRow(row);
    }
    region.trim();
    return region;
}

Region Region::triangle(const QPoint& a, const QPoint& b, const QPoint& c)
{
    // Beyond the limit the rows are not walked exactly, and their count may not fit an int.
    const auto near = [](const QPoint& p) {
        return std::abs(qint64(p.x())) <= kTriangleLimit && std::abs(qint64(p.y())) <= kTriangleLimit;
    };
    if (!near(a) || !near(b) || !near(c))
        return polygon({a, b, c}, FillRule::Alternate);
    Region region;
    region.m_top = std::min({a.y(), b.y(), c.y()});
    region.reserveRows(std::max({a.y(), b.y(), c.y()}) - region.m_top, 1);
    const bool exact = triangleRows(a, b, c, [&region](int, int x0, int x1) {
        if (x0 < x1)
            region.m_spans.push_back({x0, x1});
        region.m_rowStart.push_back(std::uint32_t(region.m_spans.size()));
    });
    if (!exact)
        return polygon({a, b, c}, FillRule::Alternate);
    region.trim();
    return region;
}

// A crossing's exact value differs from a whole number by at least 1 / (2 |by - ay|) unless
// it is one, far more than what rounding in double precision moves it by within the limit:
// the whole-number column equals the one polygon() takes from its doubles.
Region::EdgeWalk::EdgeWalk(const QPoint& top, const QPoint& bottom)
{
    const auto floorDivide = [](long long n, long long d) { return n / d - (n % d < 0 ? 1 : 0); };
    const long long dx = (long long)bottom.x() - top.x();
    const long long dy = (long long)bottom.y() - top.y();
    m_divisor = 2 * dy;
    // Row top.y(): ceil((2 dy ax - dy + dx) / (2 dy)).
    const long long numerator = 2 * dy * top.x() - dy + dx;
    m_quotient = floorDivide(numerator, m_divisor);
    m_remainder = numerator - m_quotient * m_divisor;
    m_stepQuotient = floorDivide(2 * dx, m_divisor);
    m_stepRemainder = 2 * dx - m_stepQuotient * m_divisor;
}

Region Region::combine(const Region& first, const Region& second, RegionOp op)
{
    if (op == RegionOp::Copy)
        return first;
    const QRect a = first.bounds();
    const QRect b = second.bounds();
    int top = 0;
    int bottom = 0;
    if (a.isEmpty() && b.isEmpty())
        return Region();
    if (a.isEmpty()) {
        top = b.top();
        bottom = b.bottom() + 1;
    } else if (b.isEmpty()) {
        top = a.top();
        bottom = a.bottom() + 1;
    } else {
        top = std::min(a.top(), b.top());
        bottom = std::max(a.bottom(), b.bottom()) + 1;
    }
    Region region;
    region.m_top = limitRow(top);
    region.m_rowStart.push_back(0);
    std::vector<Span> row;
    for (int y = limitRow(top); y < limitRow(bottom); ++y) {
        combineRow(first.rowBegin(y), first.rowEnd(y), second.rowBegin(y), second.rowEnd(y), op, row);
        region.appendRow(row);
    }
    region.trim();
    return region;
}

Region Region::fromRows(int top, const std::vector<std::vector<Span>>& rows)
{
    // Rows beyond the limit lie outside every surface, as for the other shapes.
    const long long first = std::max<long long>(top, -kRowLimit);
    const long long end = std::min<long long>((long long)top + (long long)rows.size(), kRowLimit);
    Region region;
    if (first >= end)
        return region;
    region.m_top = int(first);
    region.m_rowStart.push_back(0);
    std::vector<Span> sorted;
    std::vector<Span> row;
    for (long long y = first; y < end; ++y) {
        sorted = rows[std::size_t(y - top)];
        std::sort(sorted.begin(), sorted.end(), [](const Span& l, const Span& r) { return l.x0 < r.x0; });
        row.clear();
        for (const Span& span : sorted)
            addSpan(row, span.x0, span.x1);
        region.appendRow(row);
    }
    region.trim();
    return region;
}

void Region::appendRow(const std::vector<Span>& spans)
{
    m_spans.insert(m_spans.end(), spans.begin(), spans.end());
    m_rowStart.push_back(std::uint32_t(m_spans.size()));
}

// Drops empty rows at both ends, so that bounds() and equality see only pixels.
void Region::reserveRows(int rows, int spansPerRow)
{
    m_rowStart.reserve(std::size_t(std::max(rows, 0)) + 1);
    m_rowStart.push_back(0);
    m_spans.reserve(std::size_t(std::max(rows, 0)) * std::size_t(spansPerRow));
}

void Region::trim()
{
    if (m_spans.empty()) {
        *this = Region();
        return;
    }
    if (m_rowStart[1] != m_rowStart[0] &&
        m_rowStart[m_rowStart.size() - 1] != m_rowStart[m_rowStart.size() - 2])
        return; // no empty row at either end
    std::size_t first = 0;
    while (m_rowStart[first + 1] == m_rowStart[first])
        ++first;
    std::size_t last = m_rowStart.size() - 2;
    while (m_rowStart[last + 1] == m_rowStart[last])
        --last;
    std::vector<std::uint32_t> starts(m_rowStart.begin() + std::ptrdiff_t(first),
                                      m_rowStart.begin() + std::ptrdiff_t(last) + 2);
    const std::uint32_t base = starts.front();
    for (std::uint32_t& s : starts)
        s -= base;
    m_spans.erase(m_spans.begin() + std::ptrdiff_t(m_rowStart[last + 1]), m_spans.end());
    m_spans.erase(m_spans.begin(), m_spans.begin() + std::ptrdiff_t(base));
    m_rowStart = std::move(starts);
    m_top += int(first);
}

QRect Region::bounds() const
{
    if (m_spans.empty())
        return QRect();
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    const std::size_t rows = m_rowStart.size() - 1;
    for (std::size_t r = 0; r < rows; ++r) {
        if (m_rowStart[r] == m_rowStart[r + 1])
            continue;
        left = std::min(left, m_spans[m_rowStart[r]].x0);
        right = std::max(right, m_spans[m_rowStart[r + 1] - 1].x1);
    }
    return QRect(QPoint(left, m_top), QPoint(right - 1, m_top + int(rows) - 1));
}

const Region::Span* Region::rowBegin(int y) const
{
    if (m_spans.empty() || y < m_top || y - m_top >= int(m_rowStart.size()) - 1)
        return nullptr;
    return m_spans.data() + m_rowStart[std::size_t(y - m_top)];
}

const Region::Span* Region::rowEnd(int y) const
{
    if (m_spans.empty() || y < m_top || y - m_top >= int(m_rowStart.size()) - 1)
        return nullptr;
    return m_spans.data() + m_rowStart[std::size_t(y - m_top) + 1];
}

bool Region::contains(int x, int y) const
{
    for (const Span* s = rowBegin(y); s != rowEnd(y); ++s) {
        if (x >= s->x0 && x < s->x1)
            return true;
    }
    return false;
}

Region Region::translated(int dx, int dy) const
{
    Region moved = *this;
    moved.m_top += dy;
    for (Span& s : moved.m_spans) {
        s.x0 += dx;
        s.x1 += dx;
    }
    return moved;
}

// Rows with the same spans are joined into taller rectangles.
QRegion Region::toQRegion() const
{
    QVector<QRect> rects;
    const std::size_t rows = m_spans.empty() ? 0 : m_rowStart.size() - 1;
    std::size_t r = 0;
    while (r < rows) {
        std::size_t next = r + 1;
        const auto sameSpans = [&](std::size_t a, std::size_t b) {
            const std::uint32_t n = m_rowStart[a + 1] - m_rowStart[a];
            if (n != m_rowStart[b + 1] - m_rowStart[b])
                return false;
            for (std::uint32_t i = 0; i < n; ++i) {
                const Span& s = m_spans[m_rowStart[a] + i];
                const Span& t = m_spans[m_rowStart[b] + i];
                if (s.x0 != t.x0 || s.x1 != t.x1)
                    return false;
            }
            return true;
        };
        while (next < rows && sameSpans(r, next))
            ++next;
        for (std::uint32_t i = m_rowStart[r]; i < m_rowStart[r + 1]; ++i)
            rects.push_back(
                QRect(m_spans[i].x0, m_top + int(r), m_spans[i].x1 - m_spans[i].x0, int(next - r)));
        r = next;
    }
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    return region;
}

bool Region::operator==(const Region& other) const
{
    if (isEmpty() || other.isEmpty())
        return isEmpty() == other.isEmpty();
    if (m_top != other.m_top || m_rowStart != other.m_rowStart)
        return false;
    return std::equal(m_spans.begin(), m_spans.end(), other.m_spans.begin(),
                      [](const Span& a, const Span& b) { return a.x0 == b.x0 && a.x1 == b.x1; });
}
