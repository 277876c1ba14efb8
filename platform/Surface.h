#pragma once

#include "Colour.h"
#include "Region.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <optional>

// How a blend weighs the source: a constant alpha for the whole source, and whether the
// source's own (premultiplied) alpha weighs each pixel as well.
struct BlendFunction
{
    std::uint8_t constantAlpha = 255;
    bool perPixelAlpha = false;
};

// An off-screen picture of 32-bit pixels in QImage memory (RGB32, or premultiplied ARGB32
// where the alpha matters), with the copies the renderers use, exact to the pixel.
// Every copy clips its destination to the surface and to the clip region, and its source
// to the source surface: pixels whose source lies outside the source keep their value,
// and nothing outside either surface is read or written. Rectangles are x, y, width,
// height; a copy with a negative or zero size does nothing.
// A surface is used by one thread at a time. image() shares its memory implicitly: a
// copy taken for another thread keeps its pixels when this surface draws on.
class Surface
{
public:
    enum class Format
    {
        Opaque,           // QImage::Format_RGB32
        PremultipliedArgb // QImage::Format_ARGB32_Premultiplied
    };

    Surface() = default; // a null surface: every copy to or from it does nothing
    Surface(int width, int height, Format format = Format::Opaque);
    // Takes the pixels of an image (converted to one of the two formats).
    explicit Surface(const QImage& image);

    // Makes this what Surface(width, height, format) makes: a blank picture (black, or
    // transparent where the alpha matters) without a clip. Memory of that size and format
    // that no one else shares is blanked in place rather than replaced, so a picture made
    // again at each new item costs a fill and not a fresh mapping of new pages.
    void reset(int width, int height, Format format = Format::Opaque);

    // Memory for an image of this size in one of the two formats, its pixels unset (a null
    // image where none can be had). Large ones take memory of their own (PictureMemory),
    // fresh pages that come zeroed or the kept memory of a picture that is gone: `zeroed`
    // tells whether the pixels are all zero.
    static QImage newImage(const QSize& size, QImage::Format format, bool* zeroed = nullptr);

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QRect rect() const { return m_image.rect(); }
    Format format() const;

    const QImage& image() const { return m_image; }
    // For drawing with QPainter on the same memory (see DrawContext).
    QImage& image() { return m_image; }

    std::uint32_t pixel(int x, int y) const;          // 0 outside the surface
    void setPixel(int x, int y, std::uint32_t pixel); // ignored outside the surface or the clip
    COLORREF colourAt(int x, int y) const { return colourRefFromPixel(pixel(x, y)); }

    // The clip stays set until it is replaced or cleared; it applies to copies and fills
    // and to what a DrawContext draws here.
    void setClip(const Region& clip);
    void setClip(Region&& clip);
    void clearClip();
    const std::optional<Region>& clip() const { return m_clip; }

    void fill(COLORREF colour);
    void fillRect(const QRect& rect, COLORREF colour);

    // Plain copy at equal size. The source may be this surface.
    void copyFrom(int dx, int dy, int width, int height, const Surface& source, int sx, int sy);
    // Stretched copy, nearest pixel (colour-on-colour): each destination pixel takes the
    // source pixel under its centre.
    void stretchFrom(const QRect& target, const Surface& source, const QRect& from);
    // Stretched copy that leaves the destination where the source pixel's colour is `key`.
    void keyedCopyFrom(const QRect& target, const Surface& source, const QRect& from, COLORREF key);
    // Source over destination: constant alpha a gives src * a / 255 + dst * (255 - a) / 255,
    // rounded to nearest; with per-pixel alpha the source must be premultiplied and
    // dst = src * a / 255 + dst * (255 - srcAlpha * a / 255) / 255.
    void blendFrom(const QRect& target, const Surface& source, const QRect& from, BlendFunction blend);
    // Sets `area` to `source` blended with constant alpha `alpha` over `under`, both read at
    // the same place: what a copy of `under` and then blendFrom(source) leave, in one pass
    // that writes each pixel once and reads none of this surface's. Only where both are
    // plain: no clip here, both pictures of this surface's format and covering the area;
    // false, with nothing drawn, otherwise.
    bool blendOverFrom(const QRect& area, const Surface& under, const Surface& source, std::uint8_t alpha);

    // For composing pictures row by row: the spans [begin, end) of row y (sorted and
    // disjoint) take what `how` does to them with the pixels of row `sy` of `source`,
    // destination column x taking source column x - dx. Equal sizes, no stretching.
    enum class SpanCopy
    {
        Plain,         // as copyFrom
        Keyed,         // as keyedCopyFrom with `key`
        KeyFree,       // as keyedCopyFrom, of source pixels known to hold no key colour
        PerPixelAlpha, // as blendFrom with per-pixel alpha and constant alpha 255
    };
    void copySpans(SpanCopy how, int y, const Region::Span* begin, const Region::Span* end,
                   const Surface& source, int dx, int sy, COLORREF key = 0);
    // The spans of row y as fillRect leaves them.
    void fillSpans(int y, const Region::Span* begin, const Region::Span* end, COLORREF colour);

private:
    // Whether a destination row whose source row is that of the row above it is copied from
    // the row above (copies whose result does not depend on the destination) or drawn again.
    enum class Repeat
    {
        Draw,
        FromAbove,
    };
    // `gatherKernel`, where given, takes scaled rows straight from the source row through
    // their column indices: gatherKernel(destination pixels, source row, columns, count).
    template <typename Kernel, typename GatherKernel = std::nullptr_t>
    void forEachRow(const QRect& target, const Surface& source, const QRect& from, Repeat repeat,
                    Kernel&& kernel, GatherKernel&& gatherKernel = nullptr);
    template <typename Kernel> void forEachClippedRun(int y, int x0, int x1, Kernel&& kernel) const;
    // Whether the clip lets the same pixels through on both rows.
    bool sameClipRows(int y0, int y1) const;
    void forceOpaque(std::uint32_t* row, int count) const;
    // Remembers the picture as blank: until anything writes to it (which changes its cache
    // key), a reset need not blank it again, and reading it needs no look at its pixels.
    void noteBlank();
    bool isKnownBlank() const;
    // fillRect with the pixel itself.
    void fillWithPixel(const QRect& area, std::uint32_t value);

    QImage m_image;
    qint64 m_blankKey = 0; // the cache key the picture had when it was last blank
    std::optional<Region> m_clip;
};
