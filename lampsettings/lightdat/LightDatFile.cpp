#include "LightDatFile.h"

#include "AtomicFile.h"

#include <QFile>

namespace LightDatFile {

ReadResult read(const QString& path)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.state = ReadState::Damaged;
        result.content.error = file.errorString();
        return result;
    }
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
