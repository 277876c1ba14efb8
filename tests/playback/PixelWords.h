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
// has the same size, layout and pixel ratio and no one else shares it, else a new copy. Memory used
// again costs the thread sanitizer a fraction of what new memory costs (whose shadow it
// sets up afresh on each allocation).
void copyInto(QImage& kept, const QImage& from);

// Gives `image` memory of its own holding the pixels it shows, that of `kept` (copyInto);
// takeBack returns it to `kept` for the next copy once `image` is done with.
void detachInto(QImage& image, QImage& kept);
void takeBack(QImage& kept, QImage& image);

} // namespace PixelWords
