#include "LightDatFile.h"

#include <QFile>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = LightDatCodec::encode(lights);
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace LightDatFile
