#pragma once

#include "Colour.h"

#include <QSize>

class Surface;

// How the text windows place an item's picture in their client area. Pure drawing; any
// thread, one surface at a time.
namespace PictureFit {

// Draws `picture` (w x h) on `target` for a client area of `client` (W x H) by placement
// `fit`: 0 centred in its own size, 1 zoomed with its aspect kept and centred, 2 stretched
// to the area, 3 tiled from the top-left corner while a copy starts inside the area; other
// values draw nothing. With a `key`, the picture's pixels of that colour are left out.
// The placement of a text page drawn by the rich-text editor: the page fills the window as it
// is, outside `place`.
constexpr int kTextPage = 4;

void place(Surface& target, const Surface& picture, int fit, const QSize& client, const COLORREF* key);

} // namespace PictureFit
