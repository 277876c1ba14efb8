#pragma once

#include "LightDatCodec.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

// Helpers for tests that look at Light.dat on disk.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The lamp types in a Light.dat file, as the codec reads them.
inline std::vector<LightInfo> lightsOnDisk(const QString& path)
{
    return LightDatCodec::decode(fileBytes(path)).lights;
}
