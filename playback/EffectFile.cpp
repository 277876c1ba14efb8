#include "EffectFile.h"

#include "ArchiveFieldReader.h"
#include "EffectFileFields.h"
#include "RegularFile.h"

namespace EffectFile {

namespace {

// The fields of EffectFileFields.h; the face name may fill its whole array.
class EffectFieldReader : public ArchiveFieldReader
{
public:
    using ArchiveFieldReader::ArchiveFieldReader;
    using ArchiveFieldReader::field;

    // A negative count is no colours; a count the bytes left cannot hold is refused.
    void field(std::vector<COLORREF>& colours)
    {
        const std::int32_t count = in().readInt32();
        in().requireElements(count, 4);
        colours.clear();
        if (count > 0)
            colours.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i)
            colours.push_back(in().readUInt32());
    }
    void face(LOGFONTW& font) { field(font.lfFaceName); }
};

EffectFileValues readFields(ArchiveReader& in)
{
    EffectFileValues v;
    EffectFieldReader fields(in);
    visitEffectFileFields(fields, v.nFrameCount, v.nFrameRate, v.effect);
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
        reason = QStringLiteral("unreadable at byte %1: %2")
                     .arg(error.offset())
                     .arg(QString::fromUtf8(error.what()));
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
    // Only a regular file within the bound: a device or a FIFO named as an effect file would
    // hold the window's thread or fill its memory.
    const RegularFile::Result file = RegularFile::read(path, kMaxEffectFileBytes);
    if (!file.ok()) {
        reason = file.error;
        return std::nullopt;
    }
    return parse(file.bytes, reason);
}

} // namespace EffectFile
