#pragma once

#include <QImage>

#include <gtest/gtest.h>

// Frames compared and copied as the 32-bit words they store, alpha byte included (QImage::
// pixel() reads an opaque frame's as 0xFF), a row at a time: a test that checks every pixel
// of every tick of a large frame spends its time here, under a sanitizer many times over.
namespace PixelWords {

// Equal sizes and formats (of 32-bit pixels) and every stored word alike; else the first
// pixel that differs.
::testing::AssertionResult same(const QImage& actual, const QImage& wanted);

// Makes `kept` a picture of its own holding `from`'s pixels: into `kept`'s memory where it
// has the same size, layout and pixel ratio and no one else shares it, else (`kept`'s memory
// given up as keep() gives it) into memory a picture of that layout that a test was done
// with left, else into new memory taken where the windows take theirs (Surface::newImage).
// Memory used again costs the thread sanitizer a fraction of what new memory costs, whose
// shadow it sets up afresh on each allocation: a first copy of a 1100 x 1093 frame into new
// memory takes a quarter of a second, a copy into the same memory again a few milliseconds.
void copyInto(QImage& kept, const QImage& from);

// Leaves `image` null; its memory, where it is 32-bit pixels no one else shares, goes to the
// next copy of its layout (up to a bound).
void keep(QImage& image);

// QImage::detach, the new memory taken as copyInto takes it.
void detach(QImage& image);

// Gives `image` memory of its own holding the pixels it shows, that of `kept` (copyInto);
// takeBack returns it to `kept` for the next copy once `image` is done with.
void detachInto(QImage& image, QImage& kept);
void takeBack(QImage& kept, QImage& image);

// A picture's memory kept for copies while this lives (copyInto, detachInto), then kept for
// later ones.
class KeptImage
{
public:
    KeptImage() = default;
    KeptImage(const KeptImage&) = delete;
    KeptImage& operator=(const KeptImage&) = delete;
    ~KeptImage() { keep(m_image); }

    QImage& image() { return m_image; }

private:
    QImage m_image;
};

} // namespace PixelWords
