#include "LightDatCodec.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

#include <optional>

namespace LightDatCodec {
namespace {

constexpr int kValueCount = 13;

// One record; nothing when it is incomplete (`why` then says what was missing). Names are
// read in either archive string form; the single-byte form is in the Windows code page of
// Chinese systems (GBK).
std::optional<LightInfo> readRecord(ArchiveReader& in, Layout layout, QString& why)
{
    const char* part = "name";
    try {
        LightInfo light;
        light.name = in.readString();

        // File order differs from the record's: blue before red, polarities OE to CLK.
        part = "values";
        int32_t* const fileOrder[kValueCount] = {
            &light.icNum,           &light.useWhite,      &light.whiteRate,    &light.adjustBlue,
            &light.adjustGreen,     &light.adjustRed,     &light.adjustWhite,  &light.isOeReverse,
            &light.isLatchReverse,  &light.isDataReverse, &light.isClkReverse, &light.rgbwModeFlag,
            &light.adjustAddBright,
        };
        for (int32_t* field : fileOrder)
            *field = in.readInt32();

        if (layout == Layout::WithSpareBytes) {
            part = "spare bytes";
            light.sup1 = in.readInt8();
            light.sup2 = in.readInt8();
            light.sup3 = in.readInt8();
            light.sup4 = in.readInt8();
        }

        part = "pins";
        const int32_t pinCount = in.readInt32();
        in.requireElements(pinCount, 2);
        if (pinCount > 0) {
            light.pins.reserve(static_cast<size_t>(pinCount));
            for (int32_t i = 0; i < pinCount; ++i)
                light.pins.push_back(in.readUInt16());
        }
        // Not stored in the file.
        light.grayBit = 8;
        light.gammaValue = 1.0f;
        return light;
    } catch (const ArchiveError& e) {
        why = QStringLiteral("%1 at byte %2: %3")
                  .arg(QLatin1String(part))
                  .arg(e.offset())
                  .arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

DecodeResult readAll(const QByteArray& bytes, int32_t count, Layout layout)
{
    DecodeResult result;
    result.layout = layout;
    result.count = count;
    ArchiveReader in(bytes);
    in.skip(4); // the count, already read by the caller
    for (int32_t i = 0; i < count; ++i) {
        QString why;
        auto light = readRecord(in, layout, why);
        if (!light) {
            result.error = QStringLiteral("record %1 of %2: %3").arg(i + 1).arg(count).arg(why);
            return result;
        }
        result.lights.push_back(std::move(*light));
    }
    if (!in.atEnd())
        result.error = QStringLiteral("%1 bytes follow the last record").arg(in.remaining());
    return result;
}

} // namespace

DecodeResult decode(const QByteArray& bytes)
{
    if (bytes.size() < 4) {
        DecodeResult result;
        result.error = QStringLiteral("file of %1 bytes holds no record count").arg(bytes.size());
        return result;
    }
    const int32_t count = ArchiveReader(bytes).readInt32();
    if (count <= 0) {
        DecodeResult empty;
        empty.count = count;
        return empty;
    }

    // Only one of the two layouts can normally use up the file exactly.
    DecodeResult withSpare = readAll(bytes, count, Layout::WithSpareBytes);
    if (withSpare.ok())
        return withSpare;
    DecodeResult withoutSpare = readAll(bytes, count, Layout::WithoutSpareBytes);
    if (withoutSpare.ok())
        return withoutSpare;
    // Damaged either way: keep whichever layout read more complete records.
    return withoutSpare.lights.size() > withSpare.lights.size() ? withoutSpare : withSpare;
}

QByteArray encode(const std::vector<LightInfo>& lights)
{
    ArchiveWriter out;
    out.writeInt32(static_cast<int32_t>(lights.size()));
    for (const LightInfo& light : lights) {
        out.writeString(light.name);

        const int32_t fileOrder[kValueCount] = {
            light.icNum,           light.useWhite,      light.whiteRate,    light.adjustBlue,
            light.adjustGreen,     light.adjustRed,     light.adjustWhite,  light.isOeReverse,
            light.isLatchReverse,  light.isDataReverse, light.isClkReverse, light.rgbwModeFlag,
            light.adjustAddBright,
        };
        for (int32_t v : fileOrder)
            out.writeInt32(v);

        out.writeInt8(light.sup1);
        out.writeInt8(light.sup2);
        out.writeInt8(light.sup3);
        out.writeInt8(light.sup4);

        out.writeInt32(static_cast<int32_t>(light.pins.size()));
        for (uint16_t pin : light.pins)
            out.writeUInt16(pin);
    }
    return out.data();
}

} // namespace LightDatCodec
