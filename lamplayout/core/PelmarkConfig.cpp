#include "PelmarkConfig.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPair>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <iterator>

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
// put there is not followed (the regular-file reader follows only the user's and root's), so
// that the program (run as root, say) never takes another file's contents for its settings.
RegularFile::Result readSettingsFile(const QString& file)
{
    return RegularFile::read(file, PelmarkConfig::MaxFileBytes);
}

// The other keys of a file, as QSettings reads them.
using OtherKeys = QVector<QPair<QString, QVariant>>;

// Stored keys, spelt as config.ini has them, in the order they are written.
const char* const kShowCursorPos = "main/bShowCusorPosition";
const char* const kFlashCurrentDot = "main/bFlashCurrentDot";
const char* const kDefaultPath = "main/defaultPath";
const char* const kSendOneControlData = "main/bSendOneControlData";
const char* const kIpIndex = "main/nIPIndex";
const char* const kAdapterName = "main/adapterName";
const char* const kExportCodeDigest = "main/exportCodeDigest";

PelmarkConfig settingsOf(const QSettings& settings)
{
    PelmarkConfig config;
    config.showCursorPos = settings.value(QLatin1String(kShowCursorPos), false).toBool();
    config.flashCurrentDot = settings.value(QLatin1String(kFlashCurrentDot), false).toBool();
    config.defaultPath = settings.value(QLatin1String(kDefaultPath), QString()).toString();
    config.sendOneControlData = settings.value(QLatin1String(kSendOneControlData), false).toBool();
    config.ipIndex = settings.value(QLatin1String(kIpIndex), 0).toInt();
    config.adapterName = settings.value(QLatin1String(kAdapterName), QString()).toString();
    config.exportCodeDigest =
        settings.value(QLatin1String(kExportCodeDigest), config.exportCodeDigest).toByteArray().toLower();
    return config;
}

void storeSettings(QSettings& settings, const PelmarkConfig& config)
{
    settings.setValue(QLatin1String(kShowCursorPos), config.showCursorPos);
    settings.setValue(QLatin1String(kFlashCurrentDot), config.flashCurrentDot);
    settings.setValue(QLatin1String(kDefaultPath), config.defaultPath);
    settings.setValue(QLatin1String(kSendOneControlData), config.sendOneControlData);
    settings.setValue(QLatin1String(kIpIndex), config.ipIndex);
    settings.setValue(QLatin1String(kAdapterName), config.adapterName);
    settings.setValue(QLatin1String(kExportCodeDigest), config.exportCodeDigest);
}

OtherKeys otherKeysOf(const QSettings& settings)
{
    const char* const own[] = {kShowCursorPos, kFlashCurrentDot, kDefaultPath,     kSendOneControlData,
                               kIpIndex,       kAdapterName,     kExportCodeDigest};
    OtherKeys others;
    for (const QString& key : settings.allKeys()) {
        if (std::none_of(std::begin(own), std::end(own),
                         [&](const char* k) { return key == QLatin1String(k); }))
            others.append({key, settings.value(key)});
    }
    return others;
}

// The file QSettings makes of `base` with `others` and the settings set on it, to be written
// as `file`.
bool compose(const QByteArray& base, const OtherKeys& others, const PelmarkConfig& config,
             const QString& file, QByteArray& out, QString* error)
{
    const ScratchCopy scratch;
    if (!scratch.valid() || !scratch.put(base)) {
        if (error)
            *error = QStringLiteral("no temporary folder to prepare %1 in").arg(file);
        return false;
    }
    {
        QSettings settings(scratch.path(), QSettings::IniFormat);
        for (const auto& key : others)
            settings.setValue(key.first, key.second);
        storeSettings(settings, config);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("the settings for %1 could not be prepared").arg(file);
            return false;
        }
    }
    QString readError;
    out = scratch.take(&readError);
    if (readError.isEmpty())
        return true;
    if (error)
        *error = readError;
    return false;
}

// Whether `bytes` read back as an INI file with the settings of `config` and every key of
// `others`; `survivors` gets those of `others` that read back alike.
bool readsBack(const QByteArray& bytes, const PelmarkConfig& config, const OtherKeys& others,
               OtherKeys* survivors = nullptr)
{
    const ScratchCopy scratch;
    if (!scratch.valid() || !scratch.put(bytes))
        return false;
    const QSettings settings(scratch.path(), QSettings::IniFormat);
    settings.allKeys();
    bool whole = settings.status() == QSettings::NoError && settingsOf(settings).sameValues(config);
    for (const auto& key : others) {
        const bool kept = settings.contains(key.first) && settings.value(key.first) == key.second;
        if (kept && survivors)
            survivors->append(key);
        whole = whole && kept;
    }
    return whole;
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
    return settingsOf(settings);
}

bool PelmarkConfig::sameValues(const PelmarkConfig& other) const
{
    return showCursorPos == other.showCursorPos && flashCurrentDot == other.flashCurrentDot &&
           defaultPath == other.defaultPath && sendOneControlData == other.sendOneControlData &&
           ipIndex == other.ipIndex && adapterName == other.adapterName &&
           exportCodeDigest == other.exportCodeDigest;
}

QByteArray PelmarkConfig::codeDigest(const QString& code)
{
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool PelmarkConfig::write(const QString& file, QString* error) const
{
    // Keys the program does not know stay as they are, as far as QSettings writes them back
    // so that they read again: a key it cannot write back is dropped, and when the file
    // still does not read back, the settings alone are written.
    const RegularFile::Result old = readSettingsFile(file);
    const QByteArray base = old.ok() ? old.bytes : QByteArray();
    OtherKeys others;
    {
        const ScratchCopy scratch;
        if (scratch.valid() && scratch.put(base))
            others = otherKeysOf(QSettings(scratch.path(), QSettings::IniFormat));
    }
    QByteArray bytes;
    if (!compose(base, {}, *this, file, bytes, error))
        return false;
    OtherKeys survivors;
    if (!readsBack(bytes, *this, others, &survivors)) {
        if (!compose(QByteArray(), survivors, *this, file, bytes, error))
            return false;
        if (!readsBack(bytes, *this, survivors) &&
            (!compose(QByteArray(), {}, *this, file, bytes, error) || !readsBack(bytes, *this, {}))) {
            if (error && error->isEmpty())
                *error = QStringLiteral("the settings for %1 do not read back as written").arg(file);
            return false;
        }
    }
    return writeFileAtomically(file, bytes, error);
}
