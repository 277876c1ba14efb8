/*
 * Turns an effect record into the bytes of an effect file and saves them. serialize walks the
 * shared field order of EffectFileFields.h with a writer that adds the colour-list and face-name
 * forms. write then checks the path and the total size before handing the bytes to the atomic file
 * writer.
 */
#include "EffectFileWriter.h"

#include "ArchiveFieldWriter.h"
#include "AtomicFile.h"
#include "EffectFileFields.h"

namespace EffectFileWriter {

namespace {

// The fields of EffectFileFields.h; the face name may fill its whole array.
class EffectFieldWriter : public ArchiveFieldWriter
{
public:
    using ArchiveFieldWriter::ArchiveFieldWriter;
    using ArchiveFieldWriter::field;

    // A colour list goes out as its 32-bit count followed by each colour in order, so an empty
    // list is written as a lone 0.
    void field(const std::vector<COLORREF>& colours)
    {
        field(std::int32_t(colours.size()));
        for (const COLORREF colour : colours)
            field(colour);
    }
    void face(const LOGFONTW& font) { field(font.lfFaceName); }
};

} // namespace

QByteArray serialize(const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed)
{
    ArchiveWriter out;
    EffectFieldWriter fields(out);
    visitEffectFileFields(fields, frameCount, speed, effect);
    return out.data();
}

bool write(const QString& path, const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed,
           QString& error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("no file name");
        return false;
    }
    // The whole file is built in memory first, so the size check sees exactly the bytes that would
    // be written.
    const QByteArray bytes = serialize(effect, frameCount, speed);
    // What the player would refuse is not written; the old file stays.
    if (bytes.size() > kMaxEffectFileBytes) {
        error = QStringLiteral("the effect takes %1 bytes, more than the %2 an effect file may hold")
                    .arg(bytes.size())
                    .arg(kMaxEffectFileBytes);
        return false;
    }
    return writeFileAtomically(path, bytes, &error);
}

} // namespace EffectFileWriter
