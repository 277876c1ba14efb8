/*
 * Maps page keys and old positions to RTF file paths in one folder. A process-wide, mutex-guarded
 * table records which keys were made this run and which are named by a program file written since.
 * keyForEdit gives the key an edit should be saved under, so a file is rewritten in place only
 * while mayWriteInPlace holds. markSaved must be called before a program naming those keys is
 * written. load prefers the key file and falls back to the position file, reading through
 * RegularFile within the page size bound; save writes atomically.
 */
#include "RichTextPageFiles.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUuid>

#include <utility>

namespace {

// The number of hex digits in a 128-bit key.
constexpr int kKeyLength = 32;

const QString kPageFilePrefix = QStringLiteral("_page-");
const QString kPageFileSuffix = QStringLiteral(".rtf");

// The keys newKey made in this process, and the keys program files written since name.
struct KeysOfThisRun
{
    // Guards both sets; every reader and writer below locks it.
    QMutex mutex;
    QSet<QString> keys;
    // Never emptied during the run: once saved, a key stays out of mayWriteInPlace for good.
    QSet<QString> saved;
};

KeysOfThisRun& keysOfThisRun()
{
    // A function-local static, built on first use with thread-safe initialization, so callers on
    // any thread share one table.
    static KeysOfThisRun made;
    return made;
}

// Only a regular file within the bound: a FIFO in a page's place never blocks the reader.
bool readFile(const QString& path, QByteArray& out, QString* error, mode_t* permissions)
{
    // Reading is bounded by kMaxPageBytes; on failure `out` and `permissions` are left untouched.
    RegularFile::Result read = RegularFile::read(path, RichTextPageFiles::kMaxPageBytes);
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return false;
    }
    out = std::move(read.bytes);
    if (permissions)
        *permissions = read.permissions;
    return true;
}

} // namespace

RichTextPageFiles::RichTextPageFiles(QString folder) : m_folder(QDir::cleanPath(folder)) {}

QString RichTextPageFiles::newKey()
{
    // Id128 gives lower-case hex without braces or dashes, so every key made here passes isKey.
    const QString key = QUuid::createUuid().toString(QUuid::Id128);
    KeysOfThisRun& made = keysOfThisRun();
    const QMutexLocker lock(&made.mutex);
    made.keys.insert(key);
    return key;
}

bool RichTextPageFiles::madeThisRun(const QString& key)
{
    KeysOfThisRun& made = keysOfThisRun();
    const QMutexLocker lock(&made.mutex);
    return made.keys.contains(key);
}

bool RichTextPageFiles::mayWriteInPlace(const QString& key)
{
    KeysOfThisRun& made = keysOfThisRun();
    const QMutexLocker lock(&made.mutex);
    // Both tests run under one lock, so a markSaved on another thread cannot land between them.
    return made.keys.contains(key) && !made.saved.contains(key);
}

QString RichTextPageFiles::keyForEdit(const QString& key)
{
    // A key read from a program on disk, or one already saved, gets a fresh key: its old file
    // stays as the saved program names it.
    return mayWriteInPlace(key) ? key : newKey();
}

void RichTextPageFiles::markSaved(const QSet<QString>& keys)
{
    KeysOfThisRun& made = keysOfThisRun();
    const QMutexLocker lock(&made.mutex);
    // A set union: keys saved before, or never made this run, may be added too, with no effect on
    // mayWriteInPlace for keys not made here.
    made.saved += keys;
}

bool RichTextPageFiles::isKey(const QString& key)
{
    // Example: a 32-digit lower-case UUID passes, while "../x" or any upper-case digit fails, so a
    // key can never point outside the folder.
    if (key.size() != kKeyLength)
        return false;
    for (const QChar c : key)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString RichTextPageFiles::keyOfFileName(const QString& name)
{
    if (!name.startsWith(kPageFilePrefix) || !name.endsWith(kPageFileSuffix))
        return QString();
    // The key is the middle of the name, taken by length; the empty middle of "_page-.rtf" fails
    // isKey, so it gives no key.
    const QString key =
        name.mid(kPageFilePrefix.size(), name.size() - kPageFilePrefix.size() - kPageFileSuffix.size());
    return isKey(key) ? key : QString();
}

bool RichTextPageFiles::isPositionFileName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('_')) || !name.endsWith(kPageFileSuffix))
        return false;
    bool number = false;
    // toInt also accepts forms such as "05" or "+5"; rebuilding the name from the number rejects
    // them, so "_5.rtf" counts but "_05.rtf" does not.
    const int position = name.mid(1, name.size() - 1 - kPageFileSuffix.size()).toInt(&number);
    return number && position >= 0 && name == QStringLiteral("_%1.rtf").arg(position);
}

QString RichTextPageFiles::pathFor(const QString& key) const
{
    // Every path built here has passed isKey, so it names a file directly in the folder.
    return isKey(key) ? m_folder + QLatin1Char('/') + kPageFilePrefix + key + kPageFileSuffix : QString();
}

QString RichTextPageFiles::legacyPathFor(int position) const
{
    return m_folder + QStringLiteral("/_%1.rtf").arg(position);
}

RichTextPageFiles::Source RichTextPageFiles::load(const QString& key, int position, QByteArray& rtf,
                                                  QString* path, QString* error, mode_t* permissions) const
{
    // Set first, so every return without a successful read leaves AnySource.
    if (permissions)
        *permissions = AnySource;
    const QString keyed = pathFor(key);
    // An existing key file wins even when it cannot be read: the position file is then not tried,
    // and None comes back with the error.
    if (!keyed.isEmpty() && QFile::exists(keyed)) {
        if (path)
            *path = keyed;
        return readFile(keyed, rtf, error, permissions) ? Source::Keyed : Source::None;
    }
    const QString legacy = legacyPathFor(position);
    // Reached only when there is no key file; a negative position never falls back.
    if (position >= 0 && QFile::exists(legacy)) {
        if (path)
            *path = legacy;
        return readFile(legacy, rtf, error, permissions) ? Source::Legacy : Source::None;
    }
    return Source::None;
}

QString RichTextPageFiles::missingFile(const QString& key, int position) const
{
    const QString keyed = pathFor(key);
    if ((!keyed.isEmpty() && QFile::exists(keyed)) ||
        (position >= 0 && QFile::exists(legacyPathFor(position))))
        return QString();
    // A key made this run can belong to a new page that has no file yet, so nothing is reported
    // missing.
    if (madeThisRun(key))
        return QString();
    // A page from before keys was read from the file of its position alone.
    return keyed.isEmpty() ? legacyPathFor(position) : keyed;
}

bool RichTextPageFiles::save(const QString& key, const QByteArray& rtf, QString* error,
                             mode_t sourcePermissions) const
{
    const QString path = pathFor(key);
    // A malformed key is refused before any path is built or touched.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("malformed page key");
        return false;
    }
    return writeFileAtomically(path, rtf, error, FileAccess::Shared, sourcePermissions);
}

bool RichTextPageFiles::remove(const QString& key) const
{
    const QString path = pathFor(key);
    // Short-circuits: a malformed key names no file and counts as removed, as does an absent file;
    // old position files are never touched here.
    return path.isEmpty() || !QFile::exists(path) || QFile::remove(path);
}
