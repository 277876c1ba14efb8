#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <vector>

class QPainter;

// Which sector of the effect files' colour wheel (mode 5005) shows at each pixel of a
// canvas. The wheel's sectors 0, 1, ... are b degrees each, painted as aliased pies from the
// highest down, so a pixel shows the lowest sector whose pie covers it. The pies depend only
// on the canvas, b and the direction: the map paints them once the same way and keeps, row
// by row, the runs of pixels that show one sector, so a frame is a series of fills.
// Immutable once made; of() keeps a few maps per thread.
class RotateWheelMap
{
public:
    struct Key
    {
        QSize size;
        QImage::Format format = QImage::Format_RGB32;
        qreal pixelRatio = 1;
        int bandWidth = 1; // b, at least 1
        bool clockwise = false;

        bool operator==(const Key& other) const;
    };

    // The square the wheel's pies are cut from: a circle through the canvas's corners.
    static QRectF boxOf(QSize canvas);
    // Paints sector `sector` with the painter's brush (its pen off).
    static void paintSector(QPainter& painter, const QRectF& box, int bandWidth, bool clockwise, int sector);
    // The highest sector any frame paints.
    static int topSector(int bandWidth);

    explicit RotateWheelMap(const Key& key);

    // This thread's map for the key, made on first use. The reference holds until this
    // thread's next call.
    static const RotateWheelMap& of(const Key& key);

    const Key& key() const { return m_key; }

    // Sets every pixel whose sector is at most `last` to colours[sector]; the others keep
    // their value. `canvas` has the key's size and 32-bit pixels, `colours` last + 1 entries.
    void paint(QImage& canvas, const std::uint32_t* colours, int last) const;

private:
    void paintAvx2(uchar* bits, std::size_t stride, const std::uint32_t* colours, int last) const;
    template <typename Vector>
    void paintWith(uchar* bits, std::size_t stride, const std::uint32_t* colours, int last) const;

    struct Run
    {
        std::int32_t from; // first pixel of the row
        std::int32_t to;   // one past the last
        std::int32_t sector;
    };

    // Appends to `runs` the runs of row y, its pixels painted with the sectors' greys.
    template <typename Pixel> void addRunsOf(const Pixel* row, int y, std::vector<Run>& runs);

    Key m_key;
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_rowStarts; // the runs of row y: [m_rowStarts[y], m_rowStarts[y + 1])
};
