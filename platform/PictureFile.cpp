#include "PictureFile.h"

#include "BoundedInflate.h"
#include "RegularFile.h"
#include "SvgHeader.h"
#include "SvgImages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace PictureFile {

namespace {

// Any size: a file that turns out not to be a picture (a video) may be as large as it is.
constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();

Plan decided(Verdict verdict, const QSize& stored, const QSize& decoded, QString reason)
{
    Plan result;
    result.verdict = verdict;
    result.stored = stored;
    result.decoded = decoded;
    result.reason = std::move(reason);
    return result;
}

Plan refused(QString reason)
{
    return decided(Verdict::Refused, QSize(), QSize(), std::move(reason));
}

Plan notPicture(const QString& name)
{
    return decided(Verdict::NotPicture, QSize(), QSize(),
                   QStringLiteral("%1 is not a picture that can be decoded here").arg(name));
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The size decoding makes. A GIF is decoded onto its logical screen, which its header gives
// (bytes 6 to 9, little-endian) and which the decoder's own size leaves out: the larger of
// the two each way.
QSize decodedSize(QImageReader& reader)
{
    QSize size = reader.size();
    QIODevice* device = reader.device();
    if (reader.format() != "gif" || !size.isValid() || !device)
        return size;
    // Wherever the decoder left the device, the header is at its start.
    const qint64 at = device->pos();
    QByteArray header;
    if (!device->isSequential() && device->seek(0))
        header = device->read(10);
    if (!device->seek(at) || header.size() < 10)
        return QSize();
    const auto word = [&header](int offset) {
        return int(quint8(header[offset])) | int(quint8(header[offset + 1])) << 8;
    };
    return size.expandedTo(QSize(word(6), word(8)));
}

// The formats whose size is known before decoding, from what the decoder reads or from their
// header, and whose decoders take no more memory than that size asks for. Others (icons,
// whose decoder sizes its reads from fields of the file it does not check, and any format a
// plug-in of this machine may add) are no pictures here.
bool measurable(const QByteArray& format)
{
    static const char* const formats[] = {"png",  "jpeg", "jpg", "bmp", "gif", "tif",
                                          "tiff", "pbm",  "pgm", "ppm", "xbm", "xpm"};
    for (const char* known : formats) {
        if (format == known)
            return true;
    }
    return false;
}

bool isVector(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

// What decoding a picture of `stored` pixels makes, with at most `maxPixels` decoded whole;
// `scales`: its format decodes at a smaller size by itself.
Plan sized(const QString& name, const QSize& stored, qint64 maxPixels, bool scales)
{
    if (!stored.isValid() || stored.isEmpty())
        return refused(QStringLiteral("%1 is not decoded: its header does not give its size").arg(name));
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels <= maxPixels)
        return decided(Verdict::Whole, stored, stored, QString());
    if (pixels <= HalvedPixelsFactor * maxPixels && scales) {
        const QSize halved(std::max(1, stored.width() / 2), std::max(1, stored.height() / 2));
        return decided(Verdict::Halved, stored, halved,
                       QStringLiteral("%1 has %2 pixels, more than an output shows: it is decoded at %3")
                           .arg(name, sizeText(stored), sizeText(halved)));
    }
    return decided(Verdict::Refused, stored, QSize(),
                   QStringLiteral("%1 is not decoded: it has %2 pixels, more than the %3 an output may need")
                       .arg(name, sizeText(stored))
                       .arg(maxPixels));
}

Plan planRaster(QImageReader& reader, const QString& name, qint64 fileBytes, qint64 maxPixels)
{
    if (fileBytes > MaxFileBytes)
        return refused(QStringLiteral("%1 is too large for a picture: %2 bytes, at most %3")
                           .arg(name)
                           .arg(fileBytes)
                           .arg(MaxFileBytes));
    return sized(name, decodedSize(reader), maxPixels, reader.supportsOption(QImageIOHandler::ScaledSize));
}

// A picture as measured: its plan, and for a vector picture the SVG text its plan was made
// from, which is what is decoded (the file is not read again).
struct Measured
{
    Plan plan;
    QByteArray vectorText;
};

// Why the pictures an SVG document draws from keep it from being decoded; empty when they
// do not. The decoder reads them whole while it parses the document, so they are measured
// first: a file it names is not read at all (it may be anything, anywhere), and the pictures
// it holds must be raster pictures of this machine with no more pixels together than one
// picture may have.
QString refusedImages(const QByteArray& text, const QString& name, const Bounds& bounds)
{
    const SvgImages::Found found = SvgImages::find(text);
    if (!found.files.empty())
        return QStringLiteral("%1 is not decoded: it draws from another file (%2), which is not read")
            .arg(name, found.files.front());
    qint64 pixels = 0;
    for (const QByteArray& embedded : found.embedded) {
        QByteArray bytes = embedded;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
        const QSize size = measurable(format) ? decodedSize(reader) : QSize();
        if (!size.isValid())
            return QStringLiteral("%1 is not decoded: it holds a picture whose size cannot be measured")
                .arg(name);
        pixels += qint64(size.width()) * size.height();
        if (pixels > bounds.pixels)
            return QStringLiteral("%1 is not decoded: the pictures it holds have more than the %2 pixels an "
                                  "output may need")
                .arg(name)
                .arg(bounds.pixels);
    }
    return QString();
}

// The SVG text of the vector picture in `device`, read (and inflated) within the bound, and
// its plan from the size its root element gives and the pictures it draws from. The text is
// read as it streams by; no document is built.
Measured measureVector(QIODevice& device, const QByteArray& format, const QString& name, qint64 fileBytes,
                       const Bounds& bounds)
{
    Measured measured;
    const auto tooLarge = [&name, &bounds](const QString& what) {
        return refused(
            QStringLiteral("%1 is too large for a vector picture: %2, at most %3 bytes of SVG text")
                .arg(name, what)
                .arg(bounds.vectorBytes));
    };
    if (fileBytes > bounds.vectorBytes) {
        measured.plan = tooLarge(QStringLiteral("%1 bytes").arg(fileBytes));
        return measured;
    }
    if (!device.isSequential())
        device.seek(0);
    QByteArray text = device.read(bounds.vectorBytes + 1);
    if (text.size() > bounds.vectorBytes) {
        measured.plan = tooLarge(QStringLiteral("more than that"));
        return measured;
    }
    if (format == "svgz") {
        BoundedInflate::Result inflated = BoundedInflate::inflate(text, bounds.vectorBytes);
        if (inflated.status == BoundedInflate::Status::TooLarge) {
            measured.plan = tooLarge(QStringLiteral("it inflates to more"));
            return measured;
        }
        if (inflated.status != BoundedInflate::Status::Inflated) {
            measured.plan =
                refused(QStringLiteral("%1 is not decoded: its compressed SVG text is damaged").arg(name));
            return measured;
        }
        text = std::move(inflated.bytes);
    }
    const SvgHeader::Result header = SvgHeader::read(text);
    if (!header.svg) {
        measured.plan = notPicture(name);
        return measured;
    }
    measured.plan = sized(name, header.size, bounds.pixels, true);
    if (!measured.plan.decodes())
        return measured;
    const QString drawnFrom = refusedImages(text, name, bounds);
    if (!drawnFrom.isEmpty()) {
        measured.plan = refused(drawnFrom);
        return measured;
    }
    measured.vectorText = std::move(text);
    return measured;
}

Measured measureIn(QImageReader& reader, QIODevice& device, const QString& name, qint64 fileBytes,
                   const Bounds& bounds)
{
    // Telling the format peeks at the first bytes only, for every format.
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    if (isVector(format))
        return measureVector(device, format, name, fileBytes, bounds);
    Measured measured;
    measured.plan =
        measurable(format) ? planRaster(reader, name, fileBytes, bounds.pixels) : notPicture(name);
    return measured;
}

// The vector picture's text rendered at the size its plan says, whatever size it gives itself.
QImage renderVector(QByteArray& text, const QSize& size, QString* error)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

} // namespace

Plan measure(const QString& path, const Bounds& bounds)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, kAnySize, file);
    if (!opened.ok())
        return decided(Verdict::Unreadable, QSize(), QSize(), opened.error);
    return measure(file, path, bounds);
}

Plan measure(QIODevice& device, const QString& name, const Bounds& bounds)
{
    QImageReader reader(&device);
    return measureIn(reader, device, name, device.size(), bounds).plan;
}

Picture decode(QIODevice& device, const QString& name, const Bounds& bounds, const Admit& admit)
{
    Picture picture;
    QImageReader reader(&device);
    Measured measured = measureIn(reader, device, name, device.size(), bounds);
    picture.plan = measured.plan;
    if (!picture.plan.decodes()) {
        picture.error = picture.plan.reason;
        return picture;
    }
    if (admit) {
        picture.error = admit(picture.plan);
        if (!picture.error.isEmpty())
            return picture;
    }
    QImage image;
    QString why;
    if (!measured.vectorText.isNull()) {
        image = renderVector(measured.vectorText, picture.plan.decoded, &why);
    } else {
        if (picture.plan.verdict == Verdict::Halved)
            reader.setScaledSize(picture.plan.decoded);
        image = reader.read();
        why = reader.errorString();
    }
    if (image.isNull()) {
        picture.error = QStringLiteral("%1 cannot be decoded: %2").arg(name, why);
        return picture;
    }
    // A decoder that made more than the header said is not trusted with the bound.
    if (qint64(image.width()) * image.height() > bounds.pixels) {
        picture.error = QStringLiteral("%1 decoded larger than its header says").arg(name);
        return picture;
    }
    picture.image = std::move(image);
    return picture;
}

Picture load(const QString& path, const Bounds& bounds)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, kAnySize, file);
    if (!opened.ok()) {
        Picture picture;
        picture.plan = decided(Verdict::Unreadable, QSize(), QSize(), opened.error);
        picture.error = opened.error;
        return picture;
    }
    return decode(file, path, bounds);
}

} // namespace PictureFile
