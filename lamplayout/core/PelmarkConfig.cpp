#include "PelmarkConfig.h"

#include <QDir>
#include <QSettings>

QString PelmarkConfig::filePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("config.ini"));
}

PelmarkConfig PelmarkConfig::read(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    PelmarkConfig config;
    config.showCursorPos = settings.value(QStringLiteral("main/bShowCusorPosition"), false).toBool();
    config.flashCurrentDot = settings.value(QStringLiteral("main/bFlashCurrentDot"), false).toBool();
    config.defaultPath = settings.value(QStringLiteral("main/defaultPath"), QString()).toString();
    config.sendOneControlData = settings.value(QStringLiteral("main/bSendOneControlData"), false).toBool();
    config.ipIndex = settings.value(QStringLiteral("main/nIPIndex"), 0).toInt();
    return config;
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
    settings.sync();
    return settings.status() == QSettings::NoError;
}
