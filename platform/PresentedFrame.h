#pragma once

#include "Colour.h"

#include <QImage>

#include <cstdint>

// How a host puts a hosted window's frame over what lies below it.
enum class PresentMode
{
    Opaque,        // the frame replaces what is below
    ColourKey,     // pixels of the key colour let what is below show through
    PerPixelAlpha, // premultiplied alpha of each pixel blends it over what is below
};

// One finished frame of a hosted window. The image is implicitly shared: handing it to
// another thread copies no pixels, and the window drawing on keeps this frame intact.
struct PresentedFrame
{
    QImage image;
    PresentMode mode = PresentMode::Opaque;
    COLORREF key = 0;
    std::uint64_t serial = 0; // set by the mailbox: frames of one window count up from 1
};
