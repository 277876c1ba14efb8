#include "PelmarkConfig.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "TrustedLinks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// QSettings reads and writes only files it opens itself, which may block on a FIFO and
// syncs nothing to the disk. It works here on a private copy: the file is read through the
// regular-file reader and written through the atomic writer.
class ScratchCopy
{
public:
    bool valid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    bool put(const QByteArray& bytes) const
    {
        QFile file(path());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QByteArray take(QString* error) const
    {
        const RegularFile::Result file = RegularFile::read(path(), PelmarkConfig::MaxFileBytes);
        if (!file.ok() && error)
            *error = file.error;
        return file.bytes;
    }

private:
    QTemporaryDir m_dir;
};

// config.ini lies in the working folder, which another user may be able to write: a link he
// put there is not followed, so that the program (run as root, say) never takes another
// file's contents for its settings. The file the links lead to is opened without following
// any link put there since.
RegularFile::Result readSettingsFile(const QString& file)
{
    const TrustedLinks::Target target = TrustedLinks::resolve(file);
    if (target.foreignLink) {
        RegularFile::Result refused;
        refused.status = RegularFile::Status::Failed;
        refused.error = TrustedLinks::describe(target);
        return refused;
    }
    return RegularFile::readWithoutFollowing(target.path, PelmarkConfig::MaxFileBytes);
}

} // namespace

QString PelmarkConfig::filePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("config.ini"));
}

PelmarkConfig PelmarkConfig::read(const QString& file, Source* source, QString* error)
{
    PelmarkConfig config;
    const RegularFile::Result contents = readSettingsFile(file);
    const auto unreadable = [&](const QString& why) {
        if (source)
            *source = Source::Unreadable;
        if (error)
            *error = why;
        return config;
    };
    if (source)
        *source = contents.status == RegularFile::Status::Missing ? Source::Missing : Source::File;
    if (contents.status == RegularFile::Status::Missing)
        return config;
    if (!contents.ok())
        return unreadable(contents.error);
    const ScratchCopy scratch;
    if (!scratch.valid() || !scratch.put(contents.bytes))
        return unreadable(QStringLiteral("%1 could not be copied for reading").arg(file));
    QSettings settings(scratch.path(), QSettings::IniFormat);
    // QSettings reads the file on the first access, and only then knows whether it could.
    settings.allKeys();
    if (settings.status() != QSettings::NoError)
        return unreadable(QStringLiteral("%1 is not an INI file").arg(file));
    // Stored key, spelt as config.ini has it.
    config.showCursorPos = settings.value(QStringLiteral("main/bShowCusorPosition"), false).toBool();
    config.flashCurrentDot = settings.value(QStringLiteral("main/bFlashCurrentDot"), false).toBool();
    config.defaultPath = settings.value(QStringLiteral("main/defaultPath"), QString()).toString();
    config.sendOneControlData = settings.value(QStringLiteral("main/bSendOneControlData"), false).toBool();
    config.ipIndex = settings.value(QStringLiteral("main/nIPIndex"), 0).toInt();
    config.adapterName = settings.value(QStringLiteral("main/adapterName"), QString()).toString();
    config.exportCodeDigest = settings.value(QStringLiteral("main/exportCodeDigest"), config.exportCodeDigest)
                                  .toByteArray()
                                  .toLower();
    return config;
}

QByteArray PelmarkConfig::codeDigest(const QString& code)
{
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool PelmarkConfig::write(const QString& file, QString* error) const
{
    const ScratchCopy scratch;
    if (!scratch.valid()) {
        if (error)
            *error = QStringLiteral("no temporary folder to prepare %1 in").arg(file);
        return false;
    }
    // Keys the program does not know stay as they are.
    const RegularFile::Result old = readSettingsFile(file);
    if (old.ok() && !scratch.put(old.bytes)) {
        if (error)
            *error = QStringLiteral("%1 could not be copied for writing").arg(file);
        return false;
    }
    {
        QSettings settings(scratch.path(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("main/bShowCusorPosition"), showCursorPos);
        settings.setValue(QStringLiteral("main/bFlashCurrentDot"), flashCurrentDot);
        settings.setValue(QStringLiteral("main/defaultPath"), defaultPath);
        settings.setValue(QStringLiteral("main/bSendOneControlData"), sendOneControlData);
        settings.setValue(QStringLiteral("main/nIPIndex"), ipIndex);
        settings.setValue(QStringLiteral("main/adapterName"), adapterName);
        settings.setValue(QStringLiteral("main/exportCodeDigest"), exportCodeDigest);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("the settings for %1 could not be prepared").arg(file);
            return false;
        }
    }
    QString readError;
    const QByteArray bytes = scratch.take(&readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    return writeFileAtomically(file, bytes, error);
}
