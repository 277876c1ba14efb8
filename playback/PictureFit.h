#pragma once

#include "Colour.h"
#include "PlaybackCodes.h"

#include <QSize>

class Surface;

// How the text windows place an item's picture in their client area. Pure drawing; any
// thread, one surface at a time.
namespace PictureFit {

// Draws `picture` (w x h) on `target` for a client area of `client` (W x H) by placement
// `fit` (PlaybackCodes.h): Centre in its own size, Zoom with its aspect kept and centred,
// Stretch to the area, Tile from the top-left corner while a copy starts inside the area;
// other values draw nothing (a TextPage is copied as it is by its window, outside `place`).
// With a `key`, the picture's pixels of that colour are left out.
void place(Surface& target, const Surface& picture, int fit, const QSize& client, const COLORREF* key);

} // namespace PictureFit
