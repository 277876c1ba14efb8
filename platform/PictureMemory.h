#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// Memory for large pictures (2 MB and more: a window of some 720 x 720 pixels and more),
// mapped apart from the heap. Fresh memory is faulted in at once as small pages and then
// advised as 2 MB pages, which the system may gather in the background: faulted in as 2 MB
// pages at the first drawing, each 35 MB cost up to a hundred milliseconds on a machine
// whose memory the file cache fills. The memory of a picture that is gone is kept, up to a
// bound, for the next large picture (the smallest that holds it, or one grown for it), so
// that a window made again draws on memory that is ready. Any thread.
class PictureMemory
{
public:
    // Pictures of at least this many bytes take memory of their own.
    static constexpr std::size_t kLargeBytes = std::size_t(2) << 20;
    // The most memory kept for later pictures: those of three 4K windows and their output
    // (frame, page, strip and presented frames, some 35 MB each), made again at once when
    // play starts again.
    static constexpr std::size_t kKeptBytes = std::size_t(512) << 20;

    // An image of `size` in `format` (32 bits a pixel) on memory of its own, its pixels
    // unset, or a null image when the size is below kLargeBytes or no memory can be had.
    // `zeroed` tells whether the pixels are all zero (fresh pages).
    static QImage image(const QSize& size, QImage::Format format, bool* zeroed = nullptr);

    // The bytes now kept for later pictures.
    static std::size_t keptBytes();
};
