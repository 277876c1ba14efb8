/*
 * Keeps named values under backslash-separated keys in one JSON file, matching keys and value
 * names without regard to case. The file is read once, in the constructor. Each change copies the
 * whole key map, edits the copy and hands it to commit, which replaces the map only after the file
 * was written, so memory never runs ahead of the file. One mutex per store guards the map, and a
 * separate process-wide mutex guards the folder and the shared instance. An unreadable file is
 * moved aside; when it cannot be moved, the store stays read-only for the run.
 */
#include "OptionStore.h"

#include "AtomicFile.h"
#include "PlatformLog.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {

// Empty means the standard configuration folder; set by setFolder.
std::mutex g_instanceMutex;
QString g_folder;
// Made on the first instance() call and destroyed by setFolder, so a reference taken before
// setFolder must not be used after it.
std::unique_ptr<OptionStore> g_instance;

// Names stored as each value's "type"; typeFromName must map them back to the same types.
const char* typeName(OptionStore::ValueType type)
{
    switch (type) {
    case OptionStore::ValueType::DWord:
        return "dword";
    case OptionStore::ValueType::String:
        return "string";
    case OptionStore::ValueType::Binary:
        return "binary";
    case OptionStore::ValueType::None:
        break;
    }
    return "none";
}

// The folder of the process-wide store; called with g_instanceMutex held.
QString currentFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavisco");
}

// Anything but the three stored names, a missing "type" among them, gives None, which load skips.
OptionStore::ValueType typeFromName(const QString& name)
{
    if (name == QLatin1String("dword"))
        return OptionStore::ValueType::DWord;
    if (name == QLatin1String("string"))
        return OptionStore::ValueType::String;
    if (name == QLatin1String("binary"))
        return OptionStore::ValueType::Binary;
    return OptionStore::ValueType::None;
}

} // namespace

OptionStore::OptionStore(QString filePath, qint64 maxFileBytes)
    : m_filePath(std::move(filePath)), m_maxFileBytes(maxFileBytes)
{
    load();
}

OptionStore::~OptionStore() = default;

OptionStore& OptionStore::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<OptionStore>(currentFolder() + QLatin1Char('/') + fileName());
    return *g_instance;
}

QString OptionStore::defaultFolder()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return currentFolder();
}

// Only the next instance() opens the file in the new folder; the old store is destroyed, and the
// file it read stays as last written.
void OptionStore::setFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_folder = folder;
    g_instance.reset();
}

// Empty parts are dropped, so "\A\\B\" becomes "A\B", and a key made only of backslashes becomes
// empty, which createKey refuses.
QString OptionStore::normalise(const QString& key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

// A missing file leaves the store empty and writable, with no load error.
void OptionStore::load()
{
    const RegularFile::Result file = RegularFile::read(m_filePath, m_maxFileBytes);
    if (file.status == RegularFile::Status::Missing)
        return;
    QJsonParseError parseError{};
    QJsonDocument doc;
    if (file.ok())
        doc = QJsonDocument::fromJson(file.bytes, &parseError);
    // Anything but an object of keys is not ours to overwrite.
    const bool readable = file.ok() && parseError.error == QJsonParseError::NoError && doc.isObject() &&
                          doc.object().value(QStringLiteral("keys")).isObject();
    // m_loadError takes the JSON parser's message when the file was read but not understood, and
    // the reader's own error otherwise.
    if (!readable) {
        m_loadError =
            file.ok()
                ? QStringLiteral("%1 is not an option file: %2").arg(m_filePath, parseError.errorString())
                : file.error;
        // Keep the unreadable file for the user instead of overwriting it on the next change;
        // when it cannot be moved, nothing is written over it.
        QString error;
        m_keptAside = keepUnreadableFile(m_filePath, &error);
        if (m_keptAside.isEmpty()) {
            m_readOnly = true;
            qCWarning(lcOptions).noquote()
                << "option store" << m_loadError << "and" << error << "; no option is saved in this run";
        } else {
            qCWarning(lcOptions).noquote() << "option store" << m_loadError << "; it was moved to"
                                           << m_keptAside << "and the options start empty";
        }
        return;
    }

    const QJsonObject keys = doc.object().value(QStringLiteral("keys")).toObject();
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        Key key;
        key.path = normalise(k.key());
        const QJsonObject values = k.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            const QJsonObject stored = v.value().toObject();
            Value value;
            value.name = v.key();
            value.type = typeFromName(stored.value(QStringLiteral("type")).toString());
            const QJsonValue data = stored.value(QStringLiteral("data"));
            switch (value.type) {
            case ValueType::DWord: {
                // Only a whole number a DWORD holds is one; anything else (-1e300, 1.5) is
                // skipped rather than converted out of range.
                const double number = data.toDouble(-1.0);
                // The -1.0 default fails the range test for a non-number, and NaN fails every
                // comparison; 4294967295 passes, while 4294967296 and 2.5 do not.
                if (!data.isDouble() || !(number >= 0.0 && number <= 4294967295.0) ||
                    std::floor(number) != number)
                    continue;
                value.dword = static_cast<quint32>(number);
                break;
            }
            case ValueType::String:
                value.text = data.toString();
                break;
            case ValueType::Binary:
                value.binary = QByteArray::fromBase64(data.toString().toLatin1());
                break;
            case ValueType::None:
                continue; // an unknown type is skipped, not guessed at
            }
            // Values are keyed by lowered name, so a later value that differs only in case
            // replaces an earlier one of the same key.
            key.values[value.name.toLower()] = value;
        }
        // Two paths that differ only in case share one entry: the later one in the object's key
        // order replaces the whole earlier key.
        m_keys[key.path.toLower()] = key;
    }
}

// Writes every key under its stored path and every value under its stored name, so the case they
// were created with survives a save and load.
QByteArray OptionStore::serialise(const Keys& keys) const
{
    QJsonObject out;
    for (const auto& entry : keys) {
        QJsonObject values;
        for (const auto& v : entry.second.values) {
            const Value& value = v.second;
            QJsonObject stored;
            stored.insert(QStringLiteral("type"), QLatin1String(typeName(value.type)));
            switch (value.type) {
            case ValueType::DWord:
                // A double holds every integer up to 2^53 exactly, so each 32-bit value reads back
                // unchanged.
                stored.insert(QStringLiteral("data"), static_cast<double>(value.dword));
                break;
            case ValueType::String:
                stored.insert(QStringLiteral("data"), value.text);
                break;
            case ValueType::Binary:
                stored.insert(QStringLiteral("data"), QString::fromLatin1(value.binary.toBase64()));
                break;
            case ValueType::None:
                break;
            }
            values.insert(value.name, stored);
        }
        out.insert(entry.second.path, values);
    }
    QJsonObject root;
    root.insert(QStringLiteral("keys"), out);
    // Compact: an indented file takes twice the bytes, and the bound is on the file.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Called with m_mutex held by each writer. On every failure it returns false and leaves m_keys as
// it was, so a change the file did not take is forgotten in memory too.
bool OptionStore::commit(Keys changed)
{
    if (m_readOnly) {
        qCWarning(lcOptions).noquote()
            << "option store" << m_filePath << "not written: the unreadable file there is kept";
        return false;
    }
    const QFileInfo info(m_filePath);
    // The folder is created on the first write, not at load.
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcOptions).noquote() << "option store folder" << info.absolutePath() << "cannot be created";
        return false;
    }
    const QByteArray bytes = serialise(changed);
    // The next start would refuse a larger file and start with no options: such a change is
    // undone, and the file stays as it was.
    if (bytes.size() > m_maxFileBytes) {
        qCWarning(lcOptions).noquote()
            << "option store" << m_filePath << "not written: the options would take" << bytes.size()
            << "bytes, more than the" << m_maxFileBytes << "an option file may hold";
        return false;
    }
    QString error;
    // The store holds password digests: a new file is for the user alone.
    if (!writeFileAtomically(m_filePath, bytes, &error, FileAccess::Private)) {
        qCWarning(lcOptions).noquote() << "option store" << m_filePath << "cannot be written:" << error;
        return false;
    }
    m_keys = std::move(changed);
    return true;
}

bool OptionStore::keyExists(const QString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keys.count(normalise(key).toLower()) != 0;
}

// Creates every missing ancestor too: "A\B\C" adds "A", "A\B" and "A\B\C" where absent, in one
// write. When all of them exist, nothing is written and the result is true.
bool OptionStore::createKey(const QString& key)
{
    const QString path = normalise(key);
    if (path.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Keys changed = m_keys;
    bool added = false;
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (int i = 1; i <= parts.size(); ++i) {
        const QString prefix = parts.mid(0, i).join(QLatin1Char('\\'));
        if (changed.count(prefix.toLower()) == 0) {
            changed[prefix.toLower()].path = prefix;
            added = true;
        }
    }
    return !added || commit(std::move(changed));
}

// A key with sub-keys is not deleted: with "a\b" present, deleting "a" fails. The trailing
// backslash of the prefix keeps a sibling such as "ab" from counting as a child.
bool OptionStore::deleteKey(const QString& key)
{
    const QString lower = normalise(key).toLower();
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty or all-backslash key is never deleted.
    if (lower.isEmpty() || m_keys.count(lower) == 0)
        return false;
    const QString childPrefix = lower + QLatin1Char('\\');
    for (const auto& entry : m_keys) {
        if (entry.first.startsWith(childPrefix))
            return false;
    }
    Keys changed = m_keys;
    changed.erase(lower);
    return commit(std::move(changed));
}

// Callers hold m_mutex, and the pointer is valid only while they do, since any commit replaces the
// map.
const OptionStore::Value* OptionStore::findValue(const QString& key, const QString& name) const
{
    const auto k = m_keys.find(normalise(key).toLower());
    if (k == m_keys.end())
        return nullptr;
    const auto v = k->second.values.find(name.toLower());
    return v == k->second.values.end() ? nullptr : &v->second;
}

OptionStore::ValueType OptionStore::valueType(const QString& key, const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* value = findValue(key, name);
    return value ? value->type : ValueType::None;
}

// A value of another type reads as absent, so readString on a DWord value gives nullopt. The field
// is copied out while the lock is held.
template <typename T>
std::optional<T> OptionStore::read(const QString& key, const QString& name, ValueType type,
                                   T Value::*field) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* value = findValue(key, name);
    if (!value || value->type != type)
        return std::nullopt;
    return value->*field;
}

std::optional<quint32> OptionStore::readDWord(const QString& key, const QString& name) const
{
    return read(key, name, ValueType::DWord, &Value::dword);
}

std::optional<QString> OptionStore::readString(const QString& key, const QString& name) const
{
    return read(key, name, ValueType::String, &Value::text);
}

std::optional<QByteArray> OptionStore::readBinary(const QString& key, const QString& name) const
{
    return read(key, name, ValueType::Binary, &Value::binary);
}

// The key must already exist; writeValue never creates it. An existing value of the same name, in
// any case, is replaced, type included, but keeps its first name.
bool OptionStore::writeValue(const QString& key, Value value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString lower = normalise(key).toLower();
    if (m_keys.count(lower) == 0)
        return false;
    Keys changed = m_keys;
    auto& values = changed[lower].values;
    const auto existing = values.find(value.name.toLower());
    if (existing != values.end())
        value.name = existing->second.name; // keep the case the value was created with
    values[value.name.toLower()] = value;
    return commit(std::move(changed));
}

bool OptionStore::writeDWord(const QString& key, const QString& name, quint32 dword)
{
    Value value;
    value.name = name;
    value.type = ValueType::DWord;
    value.dword = dword;
    return writeValue(key, std::move(value));
}

bool OptionStore::writeString(const QString& key, const QString& name, const QString& text)
{
    Value value;
    value.name = name;
    value.type = ValueType::String;
    value.text = text;
    return writeValue(key, std::move(value));
}

bool OptionStore::writeBinary(const QString& key, const QString& name, const QByteArray& binary)
{
    Value value;
    value.name = name;
    value.type = ValueType::Binary;
    value.binary = binary;
    return writeValue(key, std::move(value));
}

// Fails with nothing written when the key or the value is absent.
bool OptionStore::deleteValue(const QString& key, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString lower = normalise(key).toLower();
    const auto k = m_keys.find(lower);
    if (k == m_keys.end() || k->second.values.count(name.toLower()) == 0)
        return false;
    Keys changed = m_keys;
    changed[lower].values.erase(name.toLower());
    return commit(std::move(changed));
}
