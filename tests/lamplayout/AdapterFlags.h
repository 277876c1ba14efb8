#pragma once

#include <QFile>
#include <QString>

// Whether an adapter of this network namespace takes in every frame now, as the kernel says; an
// adapter whose flags cannot be read counts as one that does.
inline bool adapterPromiscuous(const QString& adapter)
{
    QFile flags(QStringLiteral("/sys/class/net/%1/flags").arg(adapter));
    if (!flags.open(QIODevice::ReadOnly))
        return true;
    constexpr unsigned kPromiscuous = 0x100;
    return (flags.readAll().trimmed().toUInt(nullptr, 16) & kPromiscuous) != 0;
}
