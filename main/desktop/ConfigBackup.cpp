/*
 * Copies the three configuration files into a staged Backup folder, which replaces the old one
 * only once it is complete, and checks that a restore would find the four files it needs. backup()
 * hands StagedFolder the keep rule and each file's size bound. restoreAvailable() first undoes a
 * replacement cut short, so it sees the previous backup.
 */
#include "ConfigBackup.h"

#include "AtomicFile.h"
#include "ConfigFileBound.h"
#include "StagedFolder.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

QString ConfigBackup::backupFolder(const QString& programFolder)
{
    // "/opt/led/" gives "/opt/led/Backup/"; backup() passes the name without the '/', as
    // StagedFolder takes it.
    return programFolder + QLatin1String(FolderName) + QLatin1Char('/');
}

bool ConfigBackup::backup(const QString& programFolder, QString* error)
{
    StagedFolder folder(programFolder + QLatin1String(FolderName));
    if (!folder.begin(&ConfigBackup::keptFromOldBackup, error))
        return false;
    for (const char* name : Files) {
        if (!copyFile(QLatin1String(name), programFolder, folder.path(),
                      ConfigFileBound::maxBytes(QLatin1String(name)), error))
            return false;
    }
    return folder.commit(error);
}

bool ConfigBackup::keptFromOldBackup(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    if (std::any_of(std::begin(Files), std::end(Files),
                    [&](const char* file) { return name == QLatin1String(file); }))
        return false;
    return !entry.isFile() || entry.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0;
}

bool ConfigBackup::copyFile(const QString& name, const QString& fromFolder, const QString& toFolder,
                            qint64 maxBytes, QString* error)
{
    // The operator reads this: it names the file and says what is wrong with it. Only a
    // regular file that its reader would take is copied.
    const QString from = fromFolder + name;
    QString reason;
    // Status starts as Read, so a failure that sets no other status reports the copier's reason
    // unchanged.
    RegularFile::Status status = RegularFile::Status::Read;
    if (copyFileAtomically(from, toFolder + name, maxBytes, &reason, &status))
        return true;
    if (error)
        *error = status == RegularFile::Status::Missing ? QStringLiteral("%1 is missing (%2)").arg(name, from)
                 : status == RegularFile::Status::Read
                     ? reason
                     : QStringLiteral("%1 could not be read: %2").arg(name, reason);
    return false;
}

bool ConfigBackup::restoreAvailable(const QString& programFolder)
{
    // Runs before the check, so a previous backup left aside by an interrupted commit is back in
    // place and counts.
    StagedFolder::recover(programFolder + QLatin1String(FolderName));
    const QString folder = backupFolder(programFolder);
    if (!QFileInfo(folder).isDir())
        return false;
    for (const char* name : {Files[0], Files[1], Files[2], NetConfig}) {
        if (!QFileInfo::exists(folder + QLatin1String(name)))
            return false;
    }
    return true;
}
