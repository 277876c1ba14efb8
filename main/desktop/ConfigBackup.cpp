#include "ConfigBackup.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ConfigBackup::backupFolder(const QString& programFolder)
{
    return programFolder + QLatin1String(FolderName) + QLatin1Char('/');
}

bool ConfigBackup::backup(const QString& programFolder, QString* error)
{
    const QString folder = backupFolder(programFolder);
    if (QFileInfo(folder).isDir())
        DeleteRtfFiles(folder);
    else
        QDir().mkpath(folder); // a failure shows as the first copy failing

    for (const char* name : Files) {
        // The operator reads this: it names the file and says what is wrong with it.
        QFile source(programFolder + QLatin1String(name));
        if (!source.exists()) {
            if (error)
                *error = QStringLiteral("%1 is missing (%2)").arg(QLatin1String(name), source.fileName());
            return false;
        }
        const bool opened = source.open(QIODevice::ReadOnly);
        const QByteArray contents = opened ? source.readAll() : QByteArray();
        if (!opened || source.error() != QFileDevice::NoError) {
            if (error)
                *error =
                    QStringLiteral("%1 could not be read: %2").arg(QLatin1String(name), source.errorString());
            return false;
        }
        if (!writeFileAtomically(folder + QLatin1String(name), contents, error))
            return false;
    }
    return true;
}

bool ConfigBackup::restoreAvailable(const QString& programFolder)
{
    const QString folder = backupFolder(programFolder);
    if (!QFileInfo(folder).isDir())
        return false;
    for (const char* name : {Files[0], Files[1], Files[2], NetConfig}) {
        if (!QFileInfo::exists(folder + QLatin1String(name)))
            return false;
    }
    return true;
}

void DeleteRtfFiles(const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
            QFile::remove(entry.absoluteFilePath());
    }
}
