#include "ConfigBackup.h"

#include "AreaConfig.h"
#include "AtomicFile.h"
#include "ChannelConfig.h"
#include "ProgramFile.h"
#include "RegularFile.h"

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
        if (!copyFile(QLatin1String(name), programFolder, folder, maxBytes(name), error))
            return false;
    }
    return true;
}

qint64 ConfigBackup::maxBytes(const char* name)
{
    const QLatin1String file(name);
    if (file == QLatin1String(AreaConfig::FileName))
        return AreaConfig::MaxFileBytes;
    if (file == QLatin1String(ChannelConfig::FileName))
        return ChannelConfig::MaxFileBytes;
    return ProgramFile::MaxFileBytes;
}

bool ConfigBackup::copyFile(const QString& name, const QString& fromFolder, const QString& toFolder,
                            qint64 maxBytes, QString* error)
{
    // The operator reads this: it names the file and says what is wrong with it. Only a
    // regular file that its reader would take is copied, piece by piece: a FIFO in its place
    // would hold the program, a device would fill the disk.
    const QString from = fromFolder + name;
    QFile source;
    const RegularFile::Result opened = RegularFile::open(from, maxBytes, source);
    if (!opened.ok()) {
        if (error)
            *error = opened.status == RegularFile::Status::Missing
                         ? QStringLiteral("%1 is missing (%2)").arg(name, from)
                         : QStringLiteral("%1 could not be read: %2").arg(name, opened.error);
        return false;
    }
    QString readError;
    const auto produce = [&](const ChunkSink& sink) {
        QByteArray chunk(int(kCopyChunkBytes), Qt::Uninitialized);
        qint64 copied = 0;
        for (;;) {
            const qint64 got = source.read(chunk.data(), chunk.size());
            if (got < 0) {
                readError = QStringLiteral("%1 could not be read: %2").arg(name, source.errorString());
                return false;
            }
            if (got == 0)
                return true;
            // A file that grows while it is copied is refused like one that was too large.
            copied += got;
            if (copied > maxBytes) {
                readError = QStringLiteral("%1 could not be read: %2 is too large: over %3 bytes")
                                .arg(name, from)
                                .arg(maxBytes);
                return false;
            }
            if (!sink(chunk.constData(), got))
                return false;
        }
    };
    QString writeError;
    if (writeFileAtomically(toFolder + name, produce, &writeError))
        return true;
    if (error)
        *error = readError.isEmpty() ? writeError : readError;
    return false;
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
