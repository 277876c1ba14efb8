#include "LightDatFile.h"

#include "AtomicFile.h"
#include "RegularFile.h"

namespace LightDatFile {

ReadResult read(const QString& path)
{
    ReadResult result;
    const RegularFile::Result file = RegularFile::read(path, MaxFileBytes);
    if (file.status == RegularFile::Status::Missing)
        return result;
    if (!file.ok()) {
        result.state = ReadState::Unreadable;
        result.content.error = file.error;
        return result;
    }
    const QByteArray& bytes = file.bytes;
    if (bytes.isEmpty()) {
        result.state = ReadState::Empty;
        return result;
    }
    result.content = LightDatCodec::decode(bytes);
    result.state = result.content.ok() ? ReadState::Read : ReadState::Damaged;
    return result;
}

QString write(const QString& path, const std::vector<LightInfo>& lights)
{
    QString error;
    if (!writeFileAtomically(path, LightDatCodec::encode(lights), &error))
        return error.isEmpty() ? QStringLiteral("cannot write %1").arg(path) : error;
    return {};
}

} // namespace LightDatFile
