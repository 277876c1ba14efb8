#include "EffectFileWriter.h"

#include "ArchiveWriter.h"
#include "AtomicFile.h"
#include "ProgramFieldWriter.h"
#include "ProgramFileFields.h"
#include "TextCodec.h"

namespace EffectFileWriter {

namespace {

void writeColours(ArchiveWriter& out, const std::vector<COLORREF>& colours)
{
    out.writeInt32(std::int32_t(colours.size()));
    for (const COLORREF colour : colours)
        out.writeUInt32(colour);
}

// The font members go in the program file's order; the face name may fill its whole array.
class FontFieldWriter : public ProgramFieldWriter
{
public:
    using ProgramFieldWriter::field;
    using ProgramFieldWriter::ProgramFieldWriter;
    void face(const LOGFONTW& font) { field(TextCodec::fromFixed(font.lfFaceName)); }
};

} // namespace

QByteArray serialize(const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed)
{
    ArchiveWriter out;
    out.writeInt32(frameCount);
    out.writeInt32(speed);
    out.writeInt32(effect.nEffectKind);
    out.writeString(effect.strReserved1);
    out.writeInt32(effect.nStep);
    out.writeInt32(effect.nReserved1);
    out.writeInt32(effect.nReserved2);
    out.writeDouble(effect.dAngle);
    out.writeFloat(effect.fReserved);
    out.writeInt32(effect.nReserved3);
    out.writeInt32(effect.nReserved4);
    for (const std::int32_t value : effect.nReserved5)
        out.writeInt32(value);
    out.writeString(TextCodec::fromFixed(effect.szText));
    out.writeInt32(effect.nColorScheme);
    out.writeInt32(effect.bDiffuseOut);
    out.writeInt32(effect.nDiffuseShape);
    out.writeInt32(effect.bGradientTransition);
    out.writeDouble(effect.dReserved1);
    out.writeString(effect.strReserved2);
    FontFieldWriter font(out);
    visitFontFields(font, effect.lfFont);
    out.writeInt32(effect.nReserved6);
    out.writeUInt8(effect.byReserved1);
    out.writeUInt8(effect.byReserved2);
    out.writeInt32(effect.nReserved7);
    out.writeInt32(effect.nReserved8);
    out.writeInt32(effect.nReserved9);
    out.writeInt32(effect.bClockwise);
    out.writeInt32(effect.nReserved10);
    out.writeInt32(effect.nTransitionMode);
    out.writeInt32(effect.nTransitionValue);
    out.writeInt32(effect.nReserved11);
    out.writeInt32(effect.nReserved12);
    out.writeDouble(effect.dReserved2);
    out.writeInt32(effect.nReserved13);
    out.writeInt32(effect.nSymmetricMode);
    writeColours(out, effect.vecKeyColors);
    writeColours(out, effect.vecTransColors);
    return out.data();
}

bool write(const QString& path, const EFFECTPARAM& effect, std::int32_t frameCount, std::int32_t speed,
           QString& error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("no file name");
        return false;
    }
    return writeFileAtomically(path, serialize(effect, frameCount, speed), &error);
}

} // namespace EffectFileWriter
