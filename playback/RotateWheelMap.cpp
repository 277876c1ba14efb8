#include "RotateWheelMap.h"

#include "PixelRun.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// Where sector j begins, in degrees clockwise from the positive x axis on the y-down canvas.
int sectorStart(int bandWidth, bool clockwise, int sector)
{
    const int b = bandWidth;
    const int j = sector;
    return int(clockwise ? std::uint32_t((270 + j * b) % 360)
                         : (630u - std::uint32_t(j + 1) * std::uint32_t(b)) % 360u);
}

} // namespace

void RotateWheelMap::paintSector(QPainter& painter, const QRectF& box, int bandWidth, bool clockwise,
                                 int sector)
{
    const int start = sectorStart(bandWidth, clockwise, sector);
    // Angles here run clockwise on the y-down canvas; the painter's run anticlockwise.
    painter.drawPie(box, -start * 16, -std::min(bandWidth, 360) * 16); // no more than a whole turn
}

namespace {

// The outline the painter's pie of sector `sector` fills, made as the painter makes it for
// a pie (angles in sixteenths of a degree, brought within a turn), so that a map can paint
// it on band after band without making it again.
QPainterPath sectorOutline(const QRectF& box, int bandWidth, bool clockwise, int sector)
{
    constexpr int kTurn = 360 * 16;
    int start = (-sectorStart(bandWidth, clockwise, sector) * 16) % kTurn;
    if (start < 0)
        start += kTurn;
    const int sweep = -std::min(bandWidth, 360) * 16;
    QPainterPath outline;
    outline.moveTo(box.center());
    outline.arcTo(box.x(), box.y(), box.width(), box.height(), start / 16.0, sweep / 16.0);
    outline.closeSubpath();
    return outline;
}

} // namespace

int RotateWheelMap::topSector(int bandWidth)
{
    // A growing wheel shows one sector more than a full one where b does not divide 360.
    return int(360.0f / float(bandWidth)) + 1;
}

namespace {

// Rows of the canvas the pies are painted on at a time.
constexpr int kWheelBandRows = 64;

// The pies are painted on grey pixels: sector j as the grey j, the lightest grey where no
// pie covers a pixel; 8 bits where the sectors leave room, 16 where they do not (a band
// width of 1). The painter fills a span of grey pixels for a small part of what a span of
// 16- or 32-bit colour pixels costs it, and which pixels an aliased fill covers does not
// depend on the format.
QImage::Format wheelScratchFormat(int bandWidth)
{
    return RotateWheelMap::topSector(bandWidth) < 0xFF ? QImage::Format_Grayscale8
                                                       : QImage::Format_Grayscale16;
}

template <typename Pixel> constexpr Pixel kWheelUncovered = std::numeric_limits<Pixel>::max();

uint wheelUncovered(QImage::Format format)
{
    return format == QImage::Format_Grayscale8 ? kWheelUncovered<std::uint8_t>
                                               : kWheelUncovered<std::uint16_t>;
}

QColor wheelSectorColour(int j, QImage::Format format)
{
    return format == QImage::Format_Grayscale8 ? QColor(j, j, j)
                                               : QColor::fromRgba64(quint16(j), quint16(j), quint16(j));
}

// The directions, in degrees clockwise from the positive x axis, in which the rows
// [top, bottom) lie from the wheel's centre, widened by two pixels all round for the
// rounding of the painter's edges: none (false) when the rows come that near the centre's
// row, where they lie in every direction.
bool bandDirections(QSize canvas, int top, int bottom, double& from, double& to)
{
    const double cx = canvas.width() / 2.0;
    const double cy = canvas.height() / 2.0;
    constexpr double kSlack = 2;
    const double y0 = top - kSlack - cy;
    const double y1 = bottom + kSlack - cy;
    if (y0 <= 0 && y1 >= 0)
        return false;
    from = 360;
    to = 0;
    for (const double x : {-kSlack - cx, canvas.width() + kSlack - cx})
        for (const double y : {y0, y1}) {
            double degrees = std::atan2(y, x) * (180 / 3.14159265358979323846);
            if (degrees < 0)
                degrees += 360;
            from = std::min(from, degrees);
            to = std::max(to, degrees);
        }
    return true;
}

// Whether the pie of `sweep` degrees from `start` reaches a direction in [from, to], both
// within one half turn.
bool pieReaches(int start, int sweep, double from, double to)
{
    constexpr double kEpsilon = 0.01;
    if (sweep >= 360)
        return true;
    const double end = start + sweep;
    return (start - kEpsilon <= to && from <= end + kEpsilon) ||
           (start - kEpsilon <= to + 360 && from + 360 <= end + kEpsilon);
}

// This thread's band to paint on, made anew only for another width: a canvas-size
// scratch would be a fresh mapping of the whole canvas, filled page by page, at every map.
QImage& wheelBandScratch(int width, QImage::Format format)
{
    thread_local QImage band;
    if (band.width() != width || band.format() != format)
        band = QImage(width, kWheelBandRows, format);
    return band;
}

// The end of the pixels from `from` on that are `pixel`. Runs are mostly long: 32 bytes are
// compared at a step.
template <typename Pixel> int sameRunEnd(const Pixel* row, int from, int width, Pixel pixel)
{
#if defined(__SSE2__)
    constexpr int kLanes = 16 / int(sizeof(Pixel));
    const __m128i want = sizeof(Pixel) == 1 ? _mm_set1_epi8(char(pixel)) : _mm_set1_epi16(short(pixel));
    const auto same = [&want](const Pixel* pixels) {
        const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        return unsigned(_mm_movemask_epi8(sizeof(Pixel) == 1 ? _mm_cmpeq_epi8(lanes, want)
                                                             : _mm_cmpeq_epi16(lanes, want)));
    };
    for (; from + 2 * kLanes <= width; from += 2 * kLanes) {
        const unsigned differ = ~(same(row + from) | same(row + from + kLanes) << 16);
        if (differ != 0)
            return from + __builtin_ctz(differ) / int(sizeof(Pixel));
    }
#endif
    while (from < width && row[from] == pixel)
        ++from;
    return from;
}

} // namespace

RotateWheelMap::RotateWheelMap(const Key& key) : m_key(key)
{
    const int width = key.size.width();
    const int height = key.size.height();
    m_rowStarts.assign(std::size_t(std::max(height, 0)) + 1, 0);
    if (width <= 0 || height <= 0)
        return;
    // The pies are painted band by band, the painter moved up by the band's first row: a move
    // by whole pixels leaves every pixel's coverage as on the whole canvas. Under another
    // pixel ratio a row is no whole step of the painter's units, so the canvas is one band.
    const bool banded = key.pixelRatio == 1;
    QImage whole;
    const QImage::Format format = wheelScratchFormat(key.bandWidth);
    QImage& scratch = banded ? wheelBandScratch(width, format) : whole;
    if (!banded) {
        whole = QImage(key.size, format);
        whole.setDevicePixelRatio(key.pixelRatio);
    }
    const int bandRows = banded ? kWheelBandRows : height;
    // The runs gather in this thread's vector, grown once, and are copied to a vector of
    // their size: a vector grown run by run would move and fault its pages again and again.
    thread_local std::vector<Run> runs;
    runs.clear();
    const QRectF box = boxOf(key.size);
    std::vector<QPainterPath> outlines;
    for (int j = 0; j <= topSector(key.bandWidth); ++j)
        outlines.push_back(sectorOutline(box, key.bandWidth, key.clockwise, j));
    for (int top = 0; top < height; top += bandRows) {
        scratch.fill(wheelUncovered(format));
        // A band away from the centre's row lies in a few directions from it: the pies that
        // reach none of them cover none of its pixels, and are not painted there.
        double from = 0;
        double to = 0;
        const bool someDirections =
            banded && bandDirections(key.size, top, std::min(top + bandRows, height), from, to);
        {
            QPainter painter(&scratch);
            painter.setPen(Qt::NoPen);
            painter.translate(0, -top);
            for (int j = topSector(key.bandWidth); j >= 0; --j) {
                if (someDirections &&
                    !pieReaches(sectorStart(key.bandWidth, key.clockwise, j), key.bandWidth, from, to))
                    continue;
                painter.setBrush(wheelSectorColour(j, format));
                painter.drawPath(outlines[std::size_t(j)]);
            }
        }
        for (int y = top; y < std::min(top + bandRows, height); ++y) {
            const uchar* row = scratch.constScanLine(y - top);
            if (format == QImage::Format_Grayscale8)
                addRunsOf(row, y, runs);
            else
                addRunsOf(reinterpret_cast<const std::uint16_t*>(row), y, runs);
        }
    }
    m_runs.assign(runs.begin(), runs.end());
}

template <typename Pixel> void RotateWheelMap::addRunsOf(const Pixel* row, int y, std::vector<Run>& runs)
{
    const int width = m_key.size.width();
    for (int x = 0; x < width;) {
        const Pixel pixel = row[x];
        const int end = sameRunEnd(row, x + 1, width, pixel);
        if (pixel != kWheelUncovered<Pixel>)
            runs.push_back({x, end, std::int32_t(pixel)});
        x = end;
    }
    m_rowStarts[std::size_t(y) + 1] = runs.size();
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
