#pragma once

#include "Colour.h"
#include "DrawingTools.h"
#include "Font.h"
#include "Region.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class Surface;

// Draws lines, shapes and text on a Surface through QPainter on the same memory, with
// the selected pen, brush and font, the way the renderers describe their drawing.
// Rectangles are left, top, right, bottom with the right and bottom edges outside the
// shape; a line does not paint its end point. The surface's clip applies. Shapes are
// aliased unless anti-aliasing is switched on; text follows its font's quality.
// Does not own the surface, which must outlive it; one thread at a time.
class DrawContext
{
public:
    enum class BackgroundMode
    {
        Transparent,
        Opaque, // text cells are filled with the background colour first
    };

    // Text layout of drawText, combinable.
    enum TextFlag : unsigned
    {
        AlignLeft = 0x0,
        AlignHCenter = 0x1,
        AlignRight = 0x2,
        AlignTop = 0x0,
        AlignVCenter = 0x4,
        AlignBottom = 0x8,
        WordBreak = 0x10,
        SingleLine = 0x20,
        NoClip = 0x100,
    };

    explicit DrawContext(Surface& surface);

    Surface& surface() { return m_surface; }

    void selectPen(const Pen& pen) { m_pen = pen; }
    void selectBrush(const Brush& brush) { m_brush = brush; }
    // A null font draws with the default system font.
    void selectFont(std::shared_ptr<const Font> font);
    const Font& font() const;
    void setTextColour(COLORREF colour) { m_textColour = colour; }
    void setBackgroundColour(COLORREF colour) { m_backgroundColour = colour; }
    void setBackgroundMode(BackgroundMode mode) { m_backgroundMode = mode; }
    void setFillRule(FillRule rule) { m_fillRule = rule; }
    void setAntialiasing(bool on) { m_antialiasing = on; }

    void moveTo(int x, int y) { m_position = QPoint(x, y); }
    QPoint position() const { return m_position; }
    void lineTo(int x, int y);

    void fillRect(const QRect& rect, const Brush& brush);
    void rectangle(int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void ellipse(int left, int top, int right, int bottom);
    // The wedge of the ellipse in the box from the ray through (x1, y1) anticlockwise to
    // the ray through (x2, y2), both rays from the box's centre.
    void pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    void polygon(const std::vector<QPoint>& points);

    QSize textExtent(const QString& text) const;
    // Text with its cell's top-left corner at (x, y).
    void textOut(int x, int y, const QString& text);
    // Text laid out in a rectangle by TextFlag values.
    void drawText(const QRect& rect, const QString& text, unsigned flags);

private:
    void begin(QPainter& painter) const;
    void applyPenAndBrush(QPainter& painter) const;
    template <typename Draw> void paintShape(Draw&& draw);

    Surface& m_surface;
    Pen m_pen;
    Brush m_brush;
    std::shared_ptr<const Font> m_font;
    COLORREF m_textColour = 0;
    COLORREF m_backgroundColour = 0xFFFFFF;
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
    FillRule m_fillRule = FillRule::Alternate;
    bool m_antialiasing = false;
    QPoint m_position;
};
