#include "PelmarkConfig.h"

#include "AtomicFile.h"
#include "IniFileValues.h"
#include "RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// QSettings writes only files it opens itself, which may block on a FIFO and syncs nothing to
// the disk. It writes here into a private folder, from which the bytes go through the atomic
// writer. It never reads config.ini: IniFileValues does, without making objects of values.
class ScratchFile
{
public:
    bool valid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    // What QSettings wrote of the keys of a file within MaxFileBytes: its escapes take a few
    // times the bytes they stand for, never more than this.
    static constexpr qint64 MaxBytes = 16 * PelmarkConfig::MaxFileBytes;

    QByteArray take(QString* error) const
    {
        const RegularFile::Result file = RegularFile::read(path(), MaxBytes);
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

using OtherKeys = PelmarkConfig::OtherKeys;

// Stored keys, spelt as config.ini has them, in the order they are written.
const char* const kShowCursorPos = "main/bShowCusorPosition";
const char* const kFlashCurrentDot = "main/bFlashCurrentDot";
const char* const kDefaultPath = "main/defaultPath";
const char* const kSendOneControlData = "main/bSendOneControlData";
const char* const kIpIndex = "main/nIPIndex";
const char* const kAdapterName = "main/adapterName";
const char* const kExportCodeDigest = "main/exportCodeDigest";

// A key that is missing or holds nothing ("@Invalid()") has its default.
QVariant valueOf(const IniFileValues::Result& file, const char* key, const QVariant& defaultValue)
{
    const QVariant value = file.values.value(QLatin1String(key));
    return value.isValid() ? value : defaultValue;
}

PelmarkConfig settingsOf(const IniFileValues::Result& file)
{
    PelmarkConfig config;
    config.showCursorPos = valueOf(file, kShowCursorPos, false).toBool();
    config.flashCurrentDot = valueOf(file, kFlashCurrentDot, false).toBool();
    config.defaultPath = valueOf(file, kDefaultPath, QString()).toString();
    config.sendOneControlData = valueOf(file, kSendOneControlData, false).toBool();
    config.ipIndex = valueOf(file, kIpIndex, -1).toInt();
    config.adapterName = valueOf(file, kAdapterName, QString()).toString();
    // A name in one of Qt's serialised forms is a name all the same, though left out.
    config.namesAdapter = file.values.contains(QLatin1String(kAdapterName)) ||
                          file.dropped.contains(QLatin1String(kAdapterName));
    config.exportCodeDigest =
        valueOf(file, kExportCodeDigest, config.exportCodeDigest).toByteArray().toLower();
    return config;
}

// Whether config.ini is to hold "main/adapterName": not while only an older Pelmark's index
// chooses the adapter, so that it still chooses at the next start.
bool storesAdapterName(const PelmarkConfig& config)
{
    return config.namesAdapter || !config.adapterName.isEmpty();
}

void storeSettings(QSettings& settings, const PelmarkConfig& config)
{
    settings.setValue(QLatin1String(kShowCursorPos), config.showCursorPos);
    settings.setValue(QLatin1String(kFlashCurrentDot), config.flashCurrentDot);
    settings.setValue(QLatin1String(kDefaultPath), config.defaultPath);
    settings.setValue(QLatin1String(kSendOneControlData), config.sendOneControlData);
    settings.setValue(QLatin1String(kIpIndex), config.ipIndex);
    if (storesAdapterName(config))
        settings.setValue(QLatin1String(kAdapterName), config.adapterName);
    settings.setValue(QLatin1String(kExportCodeDigest), config.exportCodeDigest);
}

OtherKeys otherKeysOf(const IniFileValues::Result& file)
{
    const char* const own[] = {kShowCursorPos, kFlashCurrentDot, kDefaultPath,     kSendOneControlData,
                               kIpIndex,       kAdapterName,     kExportCodeDigest};
    OtherKeys others;
    for (auto it = file.values.cbegin(); it != file.values.cend(); ++it) {
        if (std::none_of(std::begin(own), std::end(own),
                         [&](const char* k) { return it.key() == QLatin1String(k); }))
            others.append({it.key(), it.value()});
    }
    return others;
}

// The file QSettings writes of `others` and the settings of `config`, to be written as `file`.
bool compose(const OtherKeys& others, const PelmarkConfig& config, const QString& file, QByteArray& out,
             QString* error)
{
    const ScratchFile scratch;
    if (!scratch.valid()) {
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

// Whether `bytes` read back as config.ini with the settings of `config` and every key of
// `others`; `survivors` gets those of `others` that read back alike.
bool readsBack(const QByteArray& bytes, const PelmarkConfig& config, const OtherKeys& others,
               OtherKeys& survivors)
{
    const IniFileValues::Result file = IniFileValues::read(bytes);
    bool whole = file.wellFormed && file.dropped.isEmpty() && settingsOf(file).sameValues(config);
    for (const auto& key : others) {
        const bool kept = file.values.contains(key.first) && file.values.value(key.first) == key.second;
        if (kept)
            survivors.append(key);
        whole = whole && kept;
    }
    return whole;
}

// The bytes of each key's line in a file QSettings wrote (one line a key, under its section's
// header), by key.
QHash<QString, qint64> lineBytesByKey(const QByteArray& bytes)
{
    QHash<QString, qint64> sizes;
    QByteArray header;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('[')) {
            header = line + '\n';
            continue;
        }
        const IniFileValues::Result one = IniFileValues::read(header + line);
        for (auto it = one.values.cbegin(); it != one.values.cend(); ++it)
            sizes[it.key()] += line.size() + 1;
    }
    return sizes;
}

// The least that QSettings can write of `text`, whatever form it gives a character: a control
// character takes an escape, one beyond ASCII two bytes or more (an escape, or UTF-8).
qint64 leastBytes(const QString& text)
{
    qint64 bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x20 || c.unicode() >= 0x80 ? 2 : 1;
    return bytes;
}

qint64 leastBytes(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArray)
        return value.toByteArray().size();
    if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList) {
        qint64 bytes = 0;
        for (const QVariant& item : value.toList())
            bytes += leastBytes(item);
        return bytes;
    }
    return leastBytes(value.toString());
}

// Those of `keys` that QSettings could write within the bound, each alone. One that it could
// not is never handed to it: it writes a long value with escapes in time by the square of its
// length where the allocator cannot grow a block in place (as under the sanitizers).
OtherKeys writableAlone(const OtherKeys& keys)
{
    OtherKeys writable;
    for (const auto& key : keys) {
        if (leastBytes(key.first) + leastBytes(key.second) <= PelmarkConfig::MaxFileBytes)
            writable.append(key);
    }
    return writable;
}

// Those of `keys` that keep `bytes`, the file QSettings wrote of them, within the bound: the
// largest lines are left out until the rest fits.
OtherKeys withinBound(const OtherKeys& keys, const QByteArray& bytes)
{
    const QHash<QString, qint64> sizes = lineBytesByKey(bytes);
    QVector<int> largestFirst(keys.size());
    std::iota(largestFirst.begin(), largestFirst.end(), 0);
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](int a, int b) {
        return sizes.value(keys.at(a).first) > sizes.value(keys.at(b).first);
    });
    QVector<bool> left(keys.size(), false);
    qint64 excess = bytes.size() - PelmarkConfig::MaxFileBytes;
    for (int i = 0; i < largestFirst.size() && excess > 0; ++i) {
        const int index = largestFirst.at(i);
        left[index] = true;
        excess -= sizes.value(keys.at(index).first);
    }
    OtherKeys kept;
    for (int i = 0; i < keys.size(); ++i) {
        if (!left.at(i))
            kept.append(keys.at(i));
    }
    return kept;
}

// Names in `leftOut` those of `keys` that `kept` does not hold.
void noteLeftOut(const OtherKeys& keys, const OtherKeys& kept, const QString& why, QStringList& leftOut)
{
    QSet<QString> stay;
    for (const auto& key : kept)
        stay.insert(key.first);
    for (const auto& key : keys) {
        if (!stay.contains(key.first))
            leftOut.append(QStringLiteral("%1 (%2)").arg(key.first, why));
    }
}

} // namespace

QString PelmarkConfig::filePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("config.ini"));
}

PelmarkConfig PelmarkConfig::read(const QString& file, Source* source, QString* error)
{
    const RegularFile::Result contents = readSettingsFile(file);
    const auto unreadable = [&](const QString& why) {
        if (source)
            *source = Source::Unreadable;
        if (error)
            *error = why;
        return PelmarkConfig();
    };
    if (source)
        *source = contents.status == RegularFile::Status::Missing ? Source::Missing : Source::File;
    if (contents.status == RegularFile::Status::Missing)
        return PelmarkConfig();
    if (!contents.ok())
        return unreadable(contents.error);
    const IniFileValues::Result values = IniFileValues::read(contents.bytes);
    if (!values.wellFormed)
        return unreadable(QStringLiteral("%1 is not an INI file").arg(file));
    if (!values.dropped.isEmpty()) {
        if (source)
            *source = Source::Incomplete;
        if (error)
            *error = QStringLiteral("%1 holds values in Qt's serialised forms, which are not read: %2")
                         .arg(file, values.dropped.join(QStringLiteral(", ")));
    }
    PelmarkConfig config = settingsOf(values);
    config.otherKeys = otherKeysOf(values);
    return config;
}

bool PelmarkConfig::sameValues(const PelmarkConfig& other) const
{
    return showCursorPos == other.showCursorPos && flashCurrentDot == other.flashCurrentDot &&
           defaultPath == other.defaultPath && sendOneControlData == other.sendOneControlData &&
           ipIndex == other.ipIndex && adapterName == other.adapterName &&
           storesAdapterName(*this) == storesAdapterName(other) && exportCodeDigest == other.exportCodeDigest;
}

QByteArray PelmarkConfig::codeDigest(const QString& code)
{
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool PelmarkConfig::write(const QString& file, QString* error, QStringList* leftOut) const
{
    // Keys the program does not know stay as QSettings writes them, as far as they read again
    // alike within the bound. Values in Qt's serialised forms are never read, so never carried
    // over.
    const RegularFile::Result old = readSettingsFile(file);
    OtherKeys keys = otherKeys;
    QStringList left;
    if (old.ok()) {
        const IniFileValues::Result values = IniFileValues::read(old.bytes);
        if (!values.wellFormed) {
            if (error)
                *error = QStringLiteral("%1 is not an INI file; it was left as it is").arg(file);
            return false;
        }
        keys = otherKeysOf(values);
        for (const QString& key : values.dropped)
            left.append(QStringLiteral("%1 (a value in one of Qt's serialised forms)").arg(key));
    }
    const QString tooLargeWhy = QStringLiteral("the file would take more than %1 bytes").arg(MaxFileBytes);
    const OtherKeys writable = writableAlone(keys);
    noteLeftOut(keys, writable, tooLargeWhy, left);
    keys = writable;
    // Each round leaves out keys, or all of them at last: those that take the file beyond the
    // bound, then those that do not read back alike (where the others then still do not, none).
    for (int round = 0;; ++round) {
        QByteArray bytes;
        if (!compose(keys, *this, file, bytes, error))
            return false;
        const bool tooLarge = bytes.size() > MaxFileBytes;
        const QString why = tooLarge ? tooLargeWhy : QStringLiteral("it does not read back alike");
        OtherKeys kept;
        if (tooLarge) {
            kept = withinBound(keys, bytes);
        } else if (readsBack(bytes, *this, keys, kept)) {
            if (leftOut)
                *leftOut = left;
            return writeFileAtomically(file, bytes, error);
        }
        if (keys.isEmpty()) {
            if (error)
                *error = tooLarge
                             ? QStringLiteral("the settings for %1 take more than %2 bytes")
                                   .arg(file)
                                   .arg(MaxFileBytes)
                             : QStringLiteral("the settings for %1 do not read back as written").arg(file);
            return false;
        }
        if (kept.size() == keys.size() || round >= 4)
            kept.clear();
        noteLeftOut(keys, kept, why, left);
        keys = kept;
    }
}
