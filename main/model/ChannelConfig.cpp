/*
 * Decodes chl.cfg: a header that is stepped over, then zones, each with its fields, its channels
 * and each channel's lamp points. Every count is read through readIntCount with the smallest
 * encoding of one element, so a count the remaining bytes cannot hold is refused before its loop
 * runs. Any ArchiveError ends the decode with the caller's zones untouched. Load treats a missing
 * or empty file as NotFound and a read failure as Failed.
 */
#include "ChannelConfig.h"

#include "ArchiveReader.h"
#include "RegularFile.h"

namespace {

// Smallest encodings, to refuse counts that the bytes left cannot hold.
constexpr qint64 kMinZone = 4 + ArchiveReader::kShortestString + 4 * 4 + ArchiveReader::kShortestString + 4;
// This follows readChannel's order: two leading int32s, the byte fields, four 4-byte fields, the
// string and the point count.
constexpr qint64 kMinChannel = 2 * 4 + 4 + 4 * 4 + ArchiveReader::kShortestString + 4;
// A lamp point is two int32s.
constexpr qint64 kPoint = 8;
// 6 * 4 + 4 = 28 header bytes are skipped without being read as values.
constexpr qint64 kSkippedHeader = 6 * 4 + 4;

CHANNELINFO readChannel(ArchiveReader& in)
{
    CHANNELINFO channel;
    channel.nField1 = in.readInt32();
    channel.nField2 = in.readInt32();
    for (std::uint8_t& field : channel.byFields)
        field = in.readUInt8();
    // Fields 7/8 and 9/10 are stored swapped.
    channel.nField8 = in.readInt32();
    channel.fField7 = in.readFloat();
    channel.nField10 = in.readInt32();
    channel.nField9 = in.readInt32();
    channel.strField11 = in.readString();
    const std::int32_t pointCount = in.readIntCount(kPoint);
    // A count that is not positive reserves nothing, and the loop below then runs no times.
    channel.vecPoints.reserve(pointCount > 0 ? pointCount : 0);
    for (std::int32_t i = 0; i < pointCount; ++i) {
        POINT point;
        point.x = in.readInt32();
        point.y = in.readInt32();
        channel.vecPoints.push_back(point);
    }
    return channel;
}

ZONEINFO readZone(ArchiveReader& in)
{
    ZONEINFO zone;
    zone.nId = in.readInt32();
    zone.strName = in.readString();
    for (std::int32_t& field : zone.nFields)
        field = in.readInt32();
    zone.strText = in.readString();
    const std::int32_t channelCount = in.readIntCount(kMinChannel);
    for (std::int32_t i = 0; i < channelCount; ++i)
        zone.vecChannels.push_back(readChannel(in));
    return zone;
}

} // namespace

bool ChannelConfig::Decode(const QByteArray& bytes, std::vector<ZONEINFO>& zones, QString* error)
{
    ArchiveReader in(bytes);
    std::vector<ZONEINFO> read;
    try {
        // A file shorter than the header throws from here and ends as Failed.
        in.skip(kSkippedHeader);
        const std::int32_t zoneCount = in.readIntCount(kMinZone);
        for (std::int32_t i = 0; i < zoneCount; ++i)
            read.push_back(readZone(in));
    } catch (const ArchiveError& failure) {
        if (error)
            *error = QStringLiteral("chl.cfg is damaged at byte %1: %2")
                         .arg(failure.offset())
                         .arg(QString::fromUtf8(failure.what()));
        return false;
    }
    zones = std::move(read);
    return true;
}

ChannelConfig::Status ChannelConfig::Load(const QString& folder, std::vector<ZONEINFO>& zones, QString* error)
{
    const RegularFile::Result file = RegularFile::read(folder + QLatin1String(FileName), MaxFileBytes);
    // An existing file of zero bytes counts as absent, not as a layout with no zones.
    if (file.status == RegularFile::Status::Missing || (file.ok() && file.bytes.isEmpty()))
        return Status::NotFound;
    if (!file.ok()) {
        if (error)
            *error = file.error;
        return Status::Failed;
    }
    return Decode(file.bytes, zones, error) ? Status::Loaded : Status::Failed;
}

bool ChannelConfig::HasLampPoints(const std::vector<ZONEINFO>& zones)
{
    // The search stops at the first channel that has a point.
    for (const ZONEINFO& zone : zones)
        for (const CHANNELINFO& channel : zone.vecChannels)
            if (!channel.vecPoints.empty())
                return true;
    return false;
}
