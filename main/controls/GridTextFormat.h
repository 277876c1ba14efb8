#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QFontMetrics;
class QPainter;

// Text laid out by a cell's format word (TextFormatFlags.h): horizontal alignment,
// vertical alignment of single lines, word breaks, end ellipsis and clipping. Rectangles
// are QRects (right and bottom inside). GUI thread.
namespace GridTextFormat {

// Draws `text` in `rect` with the painter's font and pen.
void draw(QPainter& painter, const QRect& rect, const QString& text, std::uint32_t format);

// The extent `text` takes: one line for a single-line format, else broken at line feeds and,
// with DT_WORDBREAK, at `wrapWidth` (no limit when wrapWidth <= 0).
QSize measure(const QFontMetrics& metrics, const QString& text, std::uint32_t format, int wrapWidth = 0);

} // namespace GridTextFormat
