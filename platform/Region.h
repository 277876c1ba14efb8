#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

// The fill rules of polygon regions: alternate (even-odd) and winding (non-zero).
enum class FillRule
{
    Alternate = 1,
    Winding = 2,
};

// How two regions are combined.
enum class RegionOp
{
    And,  // in both
    Or,   // in either
    Xor,  // in exactly one
    Diff, // in the first and not in the second
    Copy, // the first alone
};

// A set of whole pixels, kept as horizontal spans per row: the clip of a Surface.
// Rectangles are given as left, top, right, bottom with the right and bottom edges
// excluded. A pixel belongs to an ellipse or a polygon when its centre lies inside the
// shape. A value type; copies are independent; any thread, one at a time per object.
class Region
{
public:
    struct Span
    {
        int x0; // first pixel
        int x1; // one past the last pixel
    };

    Region() = default; // empty

    static Region rectangle(int left, int top, int right, int bottom);
    static Region ellipse(int left, int top, int right, int bottom);
    // The union of rectangles (x, y, width, height; empty ones add nothing), built as spans
    // in one pass: for drawing many bands at once through a clip.
    static Region rectangles(const std::vector<QRect>& rects);
    static Region polygon(const std::vector<QPoint>& points, FillRule rule);
    // polygon({a, b, c}, either rule: a triangle's agree), built straight from its three
    // edges without a general scan.
    static Region triangle(const QPoint& a, const QPoint& b, const QPoint& c);
    // The rows of polygon({a, b, c}) without building a region: calls row(y, x0, x1) for
    // each row y from the top corner's down to the bottom corner's (excluded), with the pixels
    // [x0, x1) there (x0 == x1 when the row holds none). Whole numbers stepped from row to
    // row, exact for corners within kTriangleLimit of the origin; false, calling nothing,
    // for other corners.
    static constexpr int kTriangleLimit = 1 << 16;
    template <typename RowFunction> static bool triangleRows(QPoint a, QPoint b, QPoint c, RowFunction&& row);
    static Region combine(const Region& first, const Region& second, RegionOp op);
    // Row `top + i` holds the pixels of rows[i]; spans of a row may come in any order and
    // may touch or overlap.
    static Region fromRows(int top, const std::vector<std::vector<Span>>& rows);

    bool isEmpty() const { return m_spans.empty(); }
    // The smallest rectangle holding every pixel (empty for an empty region).
    QRect bounds() const;
    bool contains(int x, int y) const;
    Region translated(int dx, int dy) const;
    QRegion toQRegion() const;

    // The spans of row y, sorted and disjoint; [begin, end) empty outside the region.
    const Span* rowBegin(int y) const;
    const Span* rowEnd(int y) const;

    bool operator==(const Region& other) const;
    bool operator!=(const Region& other) const { return !(*this == other); }

private:
    // Where an edge crosses one row after another: the first pixel whose centre lies at or
    // right of the edge at the row's middle, y + 0.5. For an edge from (ax, ay) down to
    // (bx, by) that is ceil(ax - 0.5 + (2 (y - ay) + 1) (bx - ax) / (2 (by - ay))), kept
    // as a whole quotient and remainder that each row adds 2 (bx - ax) to.
    class EdgeWalk
    {
    public:
        // Starts at row `top.y()`; `top.y()` < `bottom.y()`.
        EdgeWalk(const QPoint& top, const QPoint& bottom);
        int column() const { return int(m_quotient) + (m_remainder > 0 ? 1 : 0); }
        void nextRow()
        {
            m_quotient += m_stepQuotient;
            m_remainder += m_stepRemainder;
            if (m_remainder >= m_divisor) {
                ++m_quotient;
                m_remainder -= m_divisor;
            }
        }

    private:
        long long m_divisor;
        long long m_quotient;
        long long m_remainder; // 0 <= m_remainder < m_divisor
        long long m_stepQuotient;
        long long m_stepRemainder;
    };

    // Starts the row list, with room for `rows` rows.
    void reserveRows(int rows, int spansPerRow);
    void appendRow(const std::vector<Span>& spans);
    void trim();

    int m_top = 0;
    std::vector<Span> m_spans;
    std::vector<std::uint32_t> m_rowStart; // one more entry than rows
};

template <typename RowFunction> bool Region::triangleRows(QPoint a, QPoint b, QPoint c, RowFunction&& row)
{
    for (const QPoint& p : {a, b, c}) {
        if (std::abs(qint64(p.x())) > kTriangleLimit || std::abs(qint64(p.y())) > kTriangleLimit)
            return false;
    }
    if (b.y() < a.y())
        std::swap(a, b);
    if (c.y() < b.y())
        std::swap(b, c);
    if (b.y() < a.y())
        std::swap(a, b);
    if (a.y() == c.y())
        return true; // a flat triangle holds no row
    // Each row crosses the long edge a-c and one of the short ones: the span lies between.
    EdgeWalk longEdge(a, c);
    const auto walk = [&](const QPoint& from, const QPoint& to) {
        if (from.y() == to.y())
            return;
        EdgeWalk shortEdge(from, to);
        for (int y = from.y(); y < to.y(); ++y) {
            const int x0 = longEdge.column();
            const int x1 = shortEdge.column();
            row(y, std::min(x0, x1), std::max(x0, x1));
            longEdge.nextRow();
            shortEdge.nextRow();
        }
    };
    walk(a, b);
    walk(b, c);
    return true;
}
