#pragma once

#include <QFile>
#include <QString>

// The whole of a text file a test's program wrote, as UTF-8; empty when it cannot be read.
inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
