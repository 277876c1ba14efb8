/*
 * Keeps two process-wide handle tables, one for fonts and one for bitmaps, each built on first
 * use. Creating or adopting an object inserts it shared and returns its handle, lookups hand back
 * a shared pointer, and deleteObject picks the table from the handle's kind.
 */
#include "DrawingObjects.h"

#include "Font.h"
#include "HandleTable.h"
#include "Surface.h"

namespace {

HandleTable<const Font>& fonts()
{
    static HandleTable<const Font> table(HandleKind::Font);
    return table;
}

HandleTable<Surface>& bitmaps()
{
    static HandleTable<Surface> table(HandleKind::Bitmap);
    return table;
}

} // namespace

namespace DrawingObjects {

HFONT createFont(const LogFont& logFont)
{
    return fonts().insert(std::make_shared<const Font>(logFont));
}

std::shared_ptr<const Font> font(HFONT handle)
{
    return fonts().lookup(handle);
}

std::optional<LogFont> logFontOf(HFONT handle)
{
    const std::shared_ptr<const Font> found = font(handle);
    if (!found)
        return std::nullopt;
    return found->logFont();
}

HBITMAP createBitmap(int width, int height)
{
    // Non-positive sizes give kNoHandle without making any surface.
    if (width <= 0 || height <= 0)
        return kNoHandle;
    return adoptBitmap(std::make_shared<Surface>(width, height));
}

HBITMAP adoptBitmap(std::shared_ptr<Surface> surface)
{
    if (!surface || surface->isNull())
        return kNoHandle;
    return bitmaps().insert(std::move(surface));
}

std::shared_ptr<Surface> bitmap(HBITMAP handle)
{
    return bitmaps().lookup(handle);
}

bool deleteObject(Handle handle)
{
    // Only font and bitmap kinds reach a table; every other kind is refused without a lookup.
    switch (handleKind(handle)) {
    case HandleKind::Font:
        return fonts().remove(handle) != nullptr;
    case HandleKind::Bitmap:
        return bitmaps().remove(handle) != nullptr;
    default:
        return false;
    }
}

} // namespace DrawingObjects
