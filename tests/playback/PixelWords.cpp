#include "PixelWords.h"

#include "Surface.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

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

namespace {

bool sameLayout(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.format() == b.format() && a.bytesPerLine() == b.bytesPerLine();
}

// Pictures the tests are done with, the most recent last, for the next copy of their layout.
class KeptPictures
{
public:
    // Enough for the frames of a few cases of the largest windows the tests play.
    static constexpr qsizetype kMostBytes = qsizetype(128) << 20;

    void keep(QImage& image)
    {
        QImage picture;
        std::swap(picture, image);
        if (!picture.isDetached() || picture.depth() != 32)
            return;
        std::vector<QImage> dropped; // let go once the lock is released
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes += picture.sizeInBytes();
        m_kept.push_back(std::move(picture));
        while (m_bytes > kMostBytes) {
            m_bytes -= m_kept.front().sizeInBytes();
            dropped.push_back(std::move(m_kept.front()));
            m_kept.pop_front();
        }
    }

    // A kept picture of `like`'s layout, or a null image.
    QImage take(const QImage& like)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (sameLayout(*it, like)) {
                QImage picture = std::move(*it);
                m_kept.erase(std::next(it).base());
                m_bytes -= picture.sizeInBytes();
                return picture;
            }
        }
        return QImage();
    }

private:
    std::mutex m_mutex;
    std::deque<QImage> m_kept;
    qsizetype m_bytes = 0;
};

KeptPictures& keptPictures()
{
    static KeptPictures kept;
    return kept;
}

// New memory for a copy of `from`: a kept picture of its layout, else memory where the
// windows take theirs (a large picture gets the memory of one that is gone), else a copy.
void takeNewMemory(QImage& kept, const QImage& from)
{
    kept = keptPictures().take(from);
    if (kept.isNull() && from.depth() == 32)
        kept = Surface::newImage(from.size(), from.format());
    if (kept.isNull() || !sameLayout(kept, from)) {
        kept = from.copy();
        return;
    }
    kept.setDevicePixelRatio(from.devicePixelRatio());
    kept.setDotsPerMeterX(from.dotsPerMeterX());
    kept.setDotsPerMeterY(from.dotsPerMeterY());
    kept.setOffset(from.offset());
    std::memcpy(kept.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
}

} // namespace

void copyInto(QImage& kept, const QImage& from)
{
    if (kept.isDetached() && sameLayout(kept, from) && kept.devicePixelRatio() == from.devicePixelRatio()) {
        std::memcpy(kept.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
        return;
    }
    keep(kept);
    takeNewMemory(kept, from);
}

void keep(QImage& image)
{
    keptPictures().keep(image);
}

void detach(QImage& image)
{
    if (image.isDetached())
        return;
    QImage copy;
    takeNewMemory(copy, image);
    std::swap(image, copy);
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
