#include "PixelWords.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace PixelWords {

::testing::AssertionResult same(const QImage& actual, const QImage& wanted)
{
    if (actual.size() != wanted.size() || actual.format() != wanted.format())
        return ::testing::AssertionFailure() << "the frames differ in size or format";
    if (!wanted.isNull() && wanted.depth() != 32)
        return ::testing::AssertionFailure() << "the frames are not of 32-bit pixels";
    const auto rowBytes = std::size_t(wanted.width()) * sizeof(std::uint32_t);
    for (int y = 0; y < wanted.height(); ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(actual.constScanLine(y));
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(wanted.constScanLine(y));
        if (std::memcmp(rowA, rowB, rowBytes) == 0)
            continue;
        int x = 0;
        while (rowA[x] == rowB[x])
            ++x;
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") has 0x" << QString::number(rowA[x], 16).toStdString()
               << ", wants 0x" << QString::number(rowB[x], 16).toStdString();
    }
    return ::testing::AssertionSuccess();
}

void copyInto(QImage& kept, const QImage& from)
{
    if (kept.isDetached() && kept.size() == from.size() && kept.format() == from.format() &&
        kept.bytesPerLine() == from.bytesPerLine() && kept.devicePixelRatio() == from.devicePixelRatio())
        std::memcpy(kept.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
    else
        kept = from.copy();
}

void detachInto(QImage& image, QImage& kept)
{
    if (image.isDetached())
        return;
    copyInto(kept, image);
    std::swap(image, kept);
    kept = QImage();
}

void takeBack(QImage& kept, QImage& image)
{
    std::swap(kept, image);
}

} // namespace PixelWords
