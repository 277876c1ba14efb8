#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// Memory for large pictures (2 MB and more: a window of some 720 x 720 pixels and more),
// mapped apart from the heap and asked for as 2 MB pages. The memory of a picture that is
// gone is kept, up to a bound, for the next picture of the same size: fresh pages are
// zeroed by the system at their first touch, which on a virtual machine whose host has
// taken them back cost up to half a second for the pictures of one new 4K window, while
// kept pages are drawn on at once. Any thread.
class PictureMemory
{
public:
    // Pictures of at least this many bytes take memory of their own.
    static constexpr std::size_t kLargeBytes = std::size_t(2) << 20;
    // The most memory kept for later pictures: the pictures of some seven 4K windows.
    static constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

    // An image of `size` in `format` (32 bits a pixel) on memory of its own, its pixels
    // unset, or a null image when the size is below kLargeBytes or no memory can be had.
    // `zeroed` tells whether the pixels are all zero (fresh pages).
    static QImage image(const QSize& size, QImage::Format format, bool* zeroed = nullptr);

    // The bytes now kept for later pictures.
    static std::size_t keptBytes();
};
