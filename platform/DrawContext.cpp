/*
 * Maps GDI-style drawing calls onto QPainter work on the Surface's image. Each shape goes through
 * paintShape: it opens a fresh QPainter on the image, begin applies the surface clip and
 * anti-aliasing, the selected Pen and Brush are mapped, and then the draw lambda runs, with the
 * painter ending when it leaves scope. shapeBox turns left, top, right, bottom boxes into QRects.
 * Text calls set their own font and text colour, and fill the background first when the mode is
 * opaque.
 */
#include "DrawContext.h"

#include "FontFaceTable.h"
#include "Surface.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

QColor qtColour(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

// The box QPainter strokes for a shape of left, top, right, bottom: a stroked QRect
// covers one pixel more than its size, and the right and bottom edges stay outside.
QRect shapeBox(int left, int top, int right, int bottom)
{
    // For left 10 and right 20, the box starts at x 10 with width 9; stroked, it covers x 10 to
    // 19, so x 20 stays outside. Swapped corners give the same box.
    return QRect(std::min(left, right), std::min(top, bottom), std::abs(right - left) - 1,
                 std::abs(bottom - top) - 1);
}

// Angle of (x, y) seen from the centre, in sixteenths of a degree anticlockwise from 3 o'clock.
int angleSixteenths(double cx, double cy, int x, int y)
{
    // Screen y grows downward, so cy - y flips it to make angles run anticlockwise: a point
    // straight above the centre gives 90 degrees, which is 1440 sixteenths.
    const double degrees = std::atan2(cy - y, x - cx) * 180.0 / M_PI;
    return int(std::lround(degrees * 16.0));
}

int qtTextFlags(unsigned flags)
{
    int out = 0;
    // Centre wins over right when both bits are set, and with neither the text is left-aligned,
    // since AlignLeft is zero; the vertical choice below works the same way.
    out |= (flags & DrawContext::AlignHCenter) ? Qt::AlignHCenter
           : (flags & DrawContext::AlignRight) ? Qt::AlignRight
                                               : Qt::AlignLeft;
    out |= (flags & DrawContext::AlignVCenter)  ? Qt::AlignVCenter
           : (flags & DrawContext::AlignBottom) ? Qt::AlignBottom
                                                : Qt::AlignTop;
    // SingleLine overrides WordBreak when both are given.
    if (flags & DrawContext::SingleLine)
        out |= Qt::TextSingleLine;
    else if (flags & DrawContext::WordBreak)
        out |= Qt::TextWordWrap;
    if (flags & DrawContext::NoClip)
        out |= Qt::TextDontClip;
    return out;
}

} // namespace

DrawContext::DrawContext(Surface& surface) : m_surface(surface) {}

void DrawContext::selectFont(std::shared_ptr<const Font> font)
{
    m_font = std::move(font);
}

const Font& DrawContext::font() const
{
    if (m_font)
        return *m_font;
    static const Font systemFont(FontFaceTable::systemLogFont(FontFaceTable::SystemFont::System));
    return systemFont;
}

void DrawContext::begin(QPainter& painter) const
{
    painter.begin(&m_surface.image());
    if (m_surface.clip())
        painter.setClipRegion(m_surface.clip()->toQRegion());
    painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
}

void DrawContext::applyPenAndBrush(QPainter& painter) const
{
    // A negative width is treated like the null pen: no outline at all.
    if (m_pen.style == Pen::Style::Null || m_pen.width < 0) {
        painter.setPen(Qt::NoPen);
    } else {
        // Thin lines stop short of their end point; wide ones have round ends.
        const bool thin = m_pen.width <= 1;
        // A width of 0 gives QPainter's cosmetic pen, one pixel wide whatever the transform.
        painter.setPen(QPen(qtColour(m_pen.colour), thin ? 0 : m_pen.width, Qt::SolidLine,
                            thin ? Qt::FlatCap : Qt::RoundCap, thin ? Qt::MiterJoin : Qt::RoundJoin));
    }
    painter.setBrush(m_brush.hollow ? QBrush(Qt::NoBrush) : QBrush(qtColour(m_brush.colour)));
}

template <typename Draw> void DrawContext::paintShape(Draw&& draw)
{
    if (m_surface.isNull())
        return;
    QPainter painter;
    begin(painter);
    applyPenAndBrush(painter);
    draw(painter);
}

void DrawContext::lineTo(int x, int y)
{
    paintShape([&](QPainter& painter) { painter.drawLine(m_position, QPoint(x, y)); });
    // The current position moves to the end point even when the surface is null and nothing was
    // drawn.
    m_position = QPoint(x, y);
}

void DrawContext::fillRect(const QRect& rect, const Brush& brush)
{
    // Uses the brush passed in rather than the selected one and draws no outline; a hollow brush
    // leaves the surface untouched.
    if (!brush.hollow)
        m_surface.fillRect(rect, brush.colour);
}

void DrawContext::rectangle(int left, int top, int right, int bottom)
{
    paintShape([&](QPainter& painter) { painter.drawRect(shapeBox(left, top, right, bottom)); });
}

void DrawContext::roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    paintShape([&](QPainter& painter) {
        // Corner sizes are given as full ellipse widths and heights, so they are halved to the
        // radii QPainter takes.
        painter.drawRoundedRect(shapeBox(left, top, right, bottom), cornerWidth / 2.0, cornerHeight / 2.0);
    });
}

void DrawContext::ellipse(int left, int top, int right, int bottom)
{
    paintShape([&](QPainter& painter) { painter.drawEllipse(shapeBox(left, top, right, bottom)); });
}

void DrawContext::pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const int start = angleSixteenths(cx, cy, x1, y1);
    int span = angleSixteenths(cx, cy, x2, y2) - start;
    // Example: start at the top (1440) and end at the right (0) gives -1440, raised to 4320, which
    // is three quarters of a turn anticlockwise round through the left and bottom.
    while (span <= 0)
        span += 360 * 16; // equal rays give the whole ellipse
    paintShape([&](QPainter& painter) { painter.drawPie(shapeBox(left, top, right, bottom), start, span); });
}

void DrawContext::polygon(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    const QPolygon shape(QVector<QPoint>(points.begin(), points.end()));
    paintShape([&](QPainter& painter) {
        painter.drawPolygon(shape, m_fillRule == FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    });
}

QSize DrawContext::textExtent(const QString& text) const
{
    return font().textExtent(text);
}

void DrawContext::textOut(int x, int y, const QString& text)
{
    if (m_surface.isNull() || text.isEmpty())
        return;
    const Font& f = font();
    if (m_backgroundMode == BackgroundMode::Opaque) {
        const QSize extent = f.textExtent(text);
        // The background cell is the font's extent for the text, placed at (x, y), and is filled
        // before the painter opens.
        m_surface.fillRect(QRect(QPoint(x, y), extent), m_backgroundColour);
    }
    QPainter painter;
    begin(painter);
    painter.setFont(f.qfont());
    painter.setPen(qtColour(m_textColour));
    // QPainter places text by its baseline, so the ascent moves it down from the cell top that the
    // caller gave.
    painter.drawText(QPoint(x, y + f.ascent()), text);
}

void DrawContext::drawText(const QRect& rect, const QString& text, unsigned flags)
{
    if (m_surface.isNull() || text.isEmpty())
        return;
    QPainter painter;
    begin(painter);
    painter.setFont(font().qfont());
    const int qtFlags = qtTextFlags(flags);
    if (m_backgroundMode == BackgroundMode::Opaque) {
        // Only the area the laid-out text uses is filled, cut to the rectangle unless NoClip lets
        // the text spill past it.
        const QRect used = painter.boundingRect(rect, qtFlags, text);
        painter.fillRect((flags & NoClip) ? used : used.intersected(rect), qtColour(m_backgroundColour));
    }
    painter.setPen(qtColour(m_textColour));
    painter.drawText(rect, qtFlags, text);
}
