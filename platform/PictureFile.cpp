#include "PictureFile.h"

#include "RegularFile.h"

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
    static const char* const formats[] = {"png",  "jpeg", "jpg", "bmp", "gif", "svg",
                                          "svgz", "pbm",  "pgm", "ppm", "xbm", "xpm"};
    for (const char* known : formats) {
        if (format == known)
            return true;
    }
    return false;
}

} // namespace

Plan plan(QImageReader& reader, const QString& name, qint64 fileBytes, qint64 maxPixels)
{
    if (!reader.canRead() || !measurable(reader.format()))
        return decided(Verdict::NotPicture, QSize(), QSize(),
                       QStringLiteral("%1 is not a picture that can be decoded here").arg(name));
    if (fileBytes > MaxFileBytes)
        return decided(Verdict::Refused, QSize(), QSize(),
                       QStringLiteral("%1 is too large for a picture: %2 bytes, at most %3")
                           .arg(name)
                           .arg(fileBytes)
                           .arg(MaxFileBytes));
    const QSize stored = decodedSize(reader);
    if (!stored.isValid() || stored.isEmpty())
        return decided(Verdict::Refused, QSize(), QSize(),
                       QStringLiteral("%1 is not decoded: its header does not give its size").arg(name));
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels <= maxPixels)
        return decided(Verdict::Whole, stored, stored, QString());
    if (pixels <= HalvedPixelsFactor * maxPixels && reader.supportsOption(QImageIOHandler::ScaledSize)) {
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

Plan measure(const QString& path, qint64 maxPixels)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, kAnySize, file);
    if (!opened.ok())
        return decided(Verdict::Unreadable, QSize(), QSize(), opened.error);
    QImageReader reader(&file);
    return plan(reader, path, file.size(), maxPixels);
}

Picture decode(QIODevice& device, const QString& name, qint64 maxPixels)
{
    Picture picture;
    QImageReader reader(&device);
    picture.plan = plan(reader, name, device.size(), maxPixels);
    if (!picture.plan.decodes()) {
        picture.error = picture.plan.reason;
        return picture;
    }
    if (picture.plan.verdict == Verdict::Halved)
        reader.setScaledSize(picture.plan.decoded);
    QImage image = reader.read();
    if (image.isNull()) {
        picture.error = QStringLiteral("%1 cannot be decoded: %2").arg(name, reader.errorString());
        return picture;
    }
    // A decoder that made more than the header said is not trusted with the bound.
    if (qint64(image.width()) * image.height() > maxPixels) {
        picture.error = QStringLiteral("%1 decoded larger than its header says").arg(name);
        return picture;
    }
    picture.image = std::move(image);
    return picture;
}

Picture load(const QString& path, qint64 maxPixels)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, kAnySize, file);
    if (!opened.ok()) {
        Picture picture;
        picture.plan = decided(Verdict::Unreadable, QSize(), QSize(), opened.error);
        picture.error = opened.error;
        return picture;
    }
    return decode(file, path, maxPixels);
}

} // namespace PictureFile
