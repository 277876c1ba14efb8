/*
 * Reads and writes colour libraries as a set count followed by, for each set, its name, three
 * 32-bit settings, a colour count and the colours. decode parses a buffer and replaces the
 * caller's sets only when the whole buffer parses with no bytes left over, and encode writes the
 * same layout back. read loads a file under a size limit and sorts the outcome into missing,
 * empty, loaded or damaged. write refuses output over that limit before writing the file
 * atomically.
 */
#include "ColorLibraryFile.h"

#include "AppPaths.h"
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "AtomicFile.h"
#include "RegularFile.h"

namespace {

// The smallest set on file: an empty 8-bit name (one length byte) and four 32-bit numbers.
constexpr qint64 kMinSetBytes = 1 + 4 * 4;
constexpr qint64 kColourBytes = 4;

// A count read as a signed 32-bit number: negative counts belong to no colour library.
qint64 readCount(ArchiveReader& reader, qint64 minBytesEach, const char* what)
{
    const std::int32_t count = reader.readInt32();
    // A negative count throws BadFormat at the count's own offset, which is the current position
    // less the 4 bytes just read.
    if (count < 0)
        throw ArchiveError(ArchiveError::Kind::BadFormat, reader.position() - 4,
                           QStringLiteral("negative %1 %2").arg(QLatin1String(what)).arg(count));
    reader.requireElements(count, minBytesEach);
    return count;
}

COLORSET readSet(ArchiveReader& reader)
{
    COLORSET set;
    set.strName = reader.readString();
    set.bGradientTransition = reader.readInt32();
    set.nTransitionMode = reader.readInt32();
    set.nTransitionValue = reader.readInt32();
    const qint64 colours = readCount(reader, kColourBytes, "colour count");
    set.vecColors.reserve(std::size_t(colours));
    for (qint64 i = 0; i < colours; ++i)
        set.vecColors.push_back(reader.readUInt32());
    return set;
}

} // namespace

namespace ColorLibraryFile {

QString defaultPath()
{
    return GetAppDirectory() + QStringLiteral("TaviscoColorData.dat");
}

bool decode(const QByteArray& bytes, std::vector<COLORSET>& sets, QString* error)
{
    try {
        ArchiveReader reader(bytes);
        const qint64 count = readCount(reader, kMinSetBytes, "set count");
        // Sets are read into a local vector, so on any error the caller's sets are left untouched.
        std::vector<COLORSET> read;
        read.reserve(std::size_t(count));
        for (qint64 i = 0; i < count; ++i)
            read.push_back(readSet(reader));
        // Leftover bytes after the last set make the whole buffer damaged.
        if (!reader.atEnd())
            throw ArchiveError(ArchiveError::Kind::BadFormat, reader.position(),
                               QStringLiteral("%1 bytes follow the last set").arg(reader.remaining()));
        sets = std::move(read);
        return true;
    } catch (const ArchiveError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

QByteArray encode(const std::vector<COLORSET>& sets)
{
    ArchiveWriter writer;
    // Sizes are narrowed to 32 bits to match the signed counts the reader expects.
    writer.writeInt32(std::int32_t(sets.size()));
    for (const COLORSET& set : sets) {
        writer.writeString(set.strName);
        writer.writeInt32(set.bGradientTransition);
        writer.writeInt32(set.nTransitionMode);
        writer.writeInt32(set.nTransitionValue);
        writer.writeInt32(std::int32_t(set.vecColors.size()));
        for (COLORREF colour : set.vecColors)
            writer.writeUInt32(colour);
    }
    return writer.data();
}

ReadResult read(const QString& path)
{
    ReadResult result;
    const RegularFile::Result file = RegularFile::read(path, MaxFileBytes);
    switch (file.status) {
    case RegularFile::Status::Read:
        break;
    case RegularFile::Status::Missing:
        // A missing file returns with only the error set, leaving the status as ReadResult starts
        // it.
        result.error = file.error;
        return result;
    case RegularFile::Status::NotRegular:
    case RegularFile::Status::TooLarge:
    case RegularFile::Status::Failed:
        // Not a library this program can use, but maybe one: it is kept as it is.
        result.status = Status::Damaged;
        result.error = file.error;
        return result;
    }
    // An existing zero-byte file is reported as Empty rather than Damaged, and is not decoded.
    if (file.bytes.isEmpty()) {
        result.status = Status::Empty;
        return result;
    }
    result.status = decode(file.bytes, result.sets, &result.error) ? Status::Loaded : Status::Damaged;
    return result;
}

bool write(const QString& path, const std::vector<COLORSET>& sets, QString* error)
{
    const QByteArray bytes = encode(sets);
    // The encoded bytes are checked against the same limit that read passes to RegularFile, so
    // nothing is written that read would turn away as too large.
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("%1 would be %2 bytes, more than the %3 a colour library may have")
                         .arg(path)
                         .arg(bytes.size())
                         .arg(MaxFileBytes);
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

} // namespace ColorLibraryFile
