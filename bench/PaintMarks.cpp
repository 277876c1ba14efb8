/*
 * Sets marker pixels before a paint and counts, on the next settle, each paint that replaced every
 * one of them; mark and settle share the pending flag, so each marking is judged once.
 */
#include "PaintMarks.h"

namespace {

// Blue-green at a quarter of its alpha: what no opaque paint leaves behind.
constexpr QRgb kMark = 0x4000C0A0u;

} // namespace

PaintMarks::PaintMarks(const QRect& area, int across, int down)
{
    // Marks sit at the centres of an even grid: an area at x 0 of width 100 with across 4 gives x
    // 12, 37, 62 and 87.
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            m_points.emplace_back(area.left() + (2 * column + 1) * area.width() / (2 * across),
                                  area.top() + (2 * row + 1) * area.height() / (2 * down));
}

void PaintMarks::mark(QImage& image)
{
    // Settles first, so a paint since the last mark is judged before its marks are set again.
    settle(image);
    for (const QPoint& at : m_points)
        if (image.rect().contains(at))
            reinterpret_cast<QRgb*>(image.scanLine(at.y()))[at.x()] = kMark;
    m_pending = true;
    ++m_marked;
}

void PaintMarks::settle(const QImage& image)
{
    if (!m_pending)
        return;
    m_pending = false;
    for (const QPoint& at : m_points)
        if (!image.rect().contains(at) ||
            reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()] == kMark)
            return;
    ++m_paintedOver;
}
