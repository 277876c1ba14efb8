#include "EffectFile.h"

#include "ArchiveReader.h"

#include <QFile>

namespace EffectFile {

namespace {

void skipInts(ArchiveReader& in, int count)
{
    in.skip(qint64(count) * 4);
}

std::vector<COLORREF> readColours(ArchiveReader& in)
{
    const std::int32_t count = in.readInt32();
    in.requireElements(count, 4);
    std::vector<COLORREF> colours;
    if (count > 0)
        colours.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
        colours.push_back(in.readUInt32());
    return colours;
}

// The fields in the designer's order; the unnamed ones are read past.
EffectFileValues readFields(ArchiveReader& in)
{
    EffectFileValues v;
    v.nFrameCount = in.readInt32();
    v.nFrameRate = in.readInt32();
    v.nEffectMode = in.readInt32();
    in.readString();
    v.nBandWidth = in.readInt32();
    skipInts(in, 2);
    v.dAngle = in.readDouble();
    in.readFloat();
    skipInts(in, 10);
    in.readString(); // the text
    v.nSubMode3 = in.readInt32();
    v.bAltShape4 = in.readInt32();
    v.nShapeParam4 = in.readInt32();
    v.bUseColorList2 = in.readInt32();
    in.readDouble();
    in.readString();
    // The font: character set and clip precision, escapement, face name, height, italic,
    // orientation, five precision and style bytes, weight, width.
    in.skip(2);
    skipInts(in, 1);
    in.readString();
    skipInts(in, 1);
    in.skip(1);
    skipInts(in, 1);
    in.skip(5);
    skipInts(in, 3); // weight, width, and the reserved value after the font
    in.skip(2);
    skipInts(in, 3);
    v.bAltShape5 = in.readInt32();
    skipInts(in, 5);
    in.readDouble();
    skipInts(in, 1);
    v.nSubMode6 = in.readInt32();
    v.colorList1 = readColours(in);
    v.colorList2 = readColours(in);
    return v;
}

} // namespace

std::optional<EffectFileValues> parse(const QByteArray& bytes, QString& reason)
{
    if (bytes.isEmpty()) {
        reason = QStringLiteral("the file is empty");
        return std::nullopt;
    }
    ArchiveReader in(bytes);
    EffectFileValues values;
    try {
        values = readFields(in);
    } catch (const ArchiveError& error) {
        reason = QStringLiteral("unreadable at byte %1: %2").arg(error.offset()).arg(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    // The frame timer's period is 1000 / rate milliseconds.
    if (values.nFrameRate <= 0) {
        reason = QStringLiteral("frame rate %1").arg(values.nFrameRate);
        return std::nullopt;
    }
    return values;
}

std::optional<EffectFileValues> read(const QString& path, QString& reason)
{
    if (path.isEmpty()) {
        reason = QStringLiteral("no file name");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), reason);
}

} // namespace EffectFile
