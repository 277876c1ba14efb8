#include "PelmarkConfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

QString PelmarkConfig::filePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("config.ini"));
}

PelmarkConfig PelmarkConfig::read(const QString& file, Source* source)
{
    PelmarkConfig config;
    const QFileInfo info(file);
    if (source)
        *source = info.exists() ? Source::File : Source::Missing;
    if (!info.exists())
        return config;
    QSettings settings(file, QSettings::IniFormat);
    // QSettings reads the file on the first access, and only then knows whether it could.
    settings.allKeys();
    if (!info.isFile() || settings.status() != QSettings::NoError) {
        if (source)
            *source = Source::Unreadable;
        return config;
    }
    config.showCursorPos = settings.value(QStringLiteral("main/bShowCusorPosition"), false).toBool();
    config.flashCurrentDot = settings.value(QStringLiteral("main/bFlashCurrentDot"), false).toBool();
    config.defaultPath = settings.value(QStringLiteral("main/defaultPath"), QString()).toString();
    config.sendOneControlData = settings.value(QStringLiteral("main/bSendOneControlData"), false).toBool();
    config.ipIndex = settings.value(QStringLiteral("main/nIPIndex"), 0).toInt();
    config.exportCodeDigest =
        settings.value(QStringLiteral("main/exportCodeDigest"), config.exportCodeDigest).toByteArray().toLower();
    return config;
}

QByteArray PelmarkConfig::codeDigest(const QString& code)
{
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString PelmarkConfig::keepAside(const QString& file, const QDateTime& when)
{
    const QString aside = file + QStringLiteral(".unreadable-") + when.toString(QStringLiteral("yyyyMMddHHmmss"));
    return QFile::rename(file, aside) ? aside : QString();
}

bool PelmarkConfig::write(const QString& file) const
{
    // QSettings writes to a temporary file and renames it over the old one.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("main/bShowCusorPosition"), showCursorPos);
    settings.setValue(QStringLiteral("main/bFlashCurrentDot"), flashCurrentDot);
    settings.setValue(QStringLiteral("main/defaultPath"), defaultPath);
    settings.setValue(QStringLiteral("main/bSendOneControlData"), sendOneControlData);
    settings.setValue(QStringLiteral("main/nIPIndex"), ipIndex);
    settings.setValue(QStringLiteral("main/exportCodeDigest"), exportCodeDigest);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
