#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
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
    // Starts the row list, with room for `rows` rows.
    void reserveRows(int rows, int spansPerRow);
    void appendRow(const std::vector<Span>& spans);
    void trim();

    int m_top = 0;
    std::vector<Span> m_spans;
    std::vector<std::uint32_t> m_rowStart; // one more entry than rows
};
