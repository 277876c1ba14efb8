#include "RotateWheelMap.h"

#include "PixelRun.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

bool RotateWheelMap::Key::operator==(const Key& other) const
{
    return size == other.size && format == other.format && pixelRatio == other.pixelRatio &&
           bandWidth == other.bandWidth && clockwise == other.clockwise;
}

QRectF RotateWheelMap::boxOf(QSize canvas)
{
    const double width = canvas.width();
    const double height = canvas.height();
    const float d = std::sqrt(float(width * width + height * height));
    return QRectF((width - d) / 2, (height - d) / 2, d, d);
}

void RotateWheelMap::paintSector(QPainter& painter, const QRectF& box, int bandWidth, bool clockwise,
                                 int sector)
{
    const int b = bandWidth;
    const int j = sector;
    const std::uint32_t start = clockwise ? std::uint32_t((270 + j * b) % 360)
                                          : (630u - std::uint32_t(j + 1) * std::uint32_t(b)) % 360u;
    // Angles here run clockwise on the y-down canvas; the painter's run anticlockwise.
    painter.drawPie(box, -int(start) * 16, -std::min(b, 360) * 16); // no more than a whole turn
}

int RotateWheelMap::topSector(int bandWidth)
{
    // A growing wheel shows one sector more than a full one where b does not divide 360.
    return int(360.0f / float(bandWidth)) + 1;
}

RotateWheelMap::RotateWheelMap(const Key& key) : m_key(key)
{
    const int width = key.size.width();
    const int height = key.size.height();
    m_rowStarts.assign(std::size_t(std::max(height, 0)) + 1, 0);
    if (width <= 0 || height <= 0)
        return;
    // Sector j is painted as the colour j (at most a few hundred); red marks a pixel no pie covers.
    constexpr std::uint32_t kUncovered = 0xFFFF0000u;
    QImage scratch(key.size, key.format);
    scratch.setDevicePixelRatio(key.pixelRatio);
    scratch.fill(kUncovered);
    {
        QPainter painter(&scratch);
        painter.setPen(Qt::NoPen);
        const QRectF box = boxOf(key.size);
        for (int j = topSector(key.bandWidth); j >= 0; --j) {
            painter.setBrush(QColor(0, (j >> 8) & 0xFF, j & 0xFF));
            paintSector(painter, box, key.bandWidth, key.clockwise, j);
        }
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(y));
        for (int x = 0; x < width;) {
            const std::uint32_t pixel = row[x];
            int end = x + 1;
            while (end < width && row[end] == pixel)
                ++end;
            if ((pixel & 0x00FF0000u) == 0)
                m_runs.push_back({x, end, std::int32_t(pixel & 0xFFFFu)});
            x = end;
        }
        m_rowStarts[std::size_t(y) + 1] = m_runs.size();
    }
}

const RotateWheelMap& RotateWheelMap::of(const Key& key)
{
    // A thread draws one wheel or a few (a window's items in turn): the last few made stay.
    constexpr std::size_t kKept = 4;
    thread_local std::vector<std::unique_ptr<const RotateWheelMap>> maps;
    auto found =
        std::find_if(maps.begin(), maps.end(), [&key](const auto& map) { return map->key() == key; });
    if (found == maps.end()) {
        if (maps.size() >= kKept)
            maps.pop_back();
        maps.insert(maps.begin(), std::make_unique<const RotateWheelMap>(key));
    } else if (found != maps.begin()) {
        std::rotate(maps.begin(), found, found + 1);
    }
    return *maps.front();
}

void RotateWheelMap::paint(QImage& canvas, const std::uint32_t* colours, int last) const
{
    if (canvas.size() != m_key.size || canvas.depth() != 32)
        return;
#if defined(LED_PIXEL_RUN_AVX2)
    if (pixelRunAvx2()) {
        paintAvx2(canvas.bits(), std::size_t(canvas.bytesPerLine()), colours, last);
        return;
    }
#endif
    paintWith<PixelQuad>(canvas.bits(), std::size_t(canvas.bytesPerLine()), colours, last);
}

#if defined(LED_PIXEL_RUN_AVX2)
__attribute__((target("avx2"))) void RotateWheelMap::paintAvx2(uchar* bits, std::size_t stride,
                                                               const std::uint32_t* colours, int last) const
{
    paintWith<PixelOctet>(bits, stride, colours, last);
}
#endif

template <typename Vector>
__attribute__((always_inline)) inline void
RotateWheelMap::paintWith(uchar* bits, std::size_t stride, const std::uint32_t* colours, int last) const
{
    for (std::size_t y = 0; y + 1 < m_rowStarts.size(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        for (std::size_t k = m_rowStarts[y]; k < m_rowStarts[y + 1]; ++k) {
            const Run& run = m_runs[k];
            if (run.sector <= last)
                fillPixelRun<Vector>(row + run.from, run.to - run.from, colours[run.sector]);
        }
    }
}
