#pragma once

#include "Handle.h"
#include "LogFont.h"

#include <memory>
#include <optional>

class Font;
class Surface;

// Font and bitmap objects reached by handle, as the records that cross threads and
// libraries carry them (HFONT, HBITMAP). The tables share ownership: an object deleted
// while another thread still draws with it lives until that thread lets go. A stale or
// wrong-kind handle yields null or false and is never dereferenced. Any thread; a bitmap
// itself is drawn on by one thread at a time (the Surface contract).
using HFONT = Handle;
using HBITMAP = Handle;

namespace DrawingObjects {

HFONT createFont(const LogFont& logFont);
std::shared_ptr<const Font> font(HFONT handle);
// The record the font was made from (what the system's GetObject gives).
std::optional<LogFont> logFontOf(HFONT handle);

HBITMAP createBitmap(int width, int height);
HBITMAP adoptBitmap(std::shared_ptr<Surface> surface);
std::shared_ptr<Surface> bitmap(HBITMAP handle);

// Deletes a font or a bitmap by its handle; false for anything else or a stale handle.
bool deleteObject(Handle handle);

} // namespace DrawingObjects
