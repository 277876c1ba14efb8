#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

// The user's option store: what the programs kept in the registry of the current
// user. Keys are backslash-separated paths ("Software\Tavisco\Option", leading
// and trailing backslashes ignored); each key holds named values of three types.
// Key and value names compare without regard to case and keep the case they were
// created with. The store is one file per user, rewritten whole through a
// temporary file and a rename on every change; a change that cannot be saved is
// undone and reported as failed.
// All members may be called from any thread.
class OptionStore
{
public:
    enum class ValueType
    {
        None,
        DWord,
        String,
        Binary
    };

    // The store is a small file of options (a few kilobytes); a larger one is not read, and
    // a change that would make the file larger is not made.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // A store kept in `filePath`; a missing file is an empty store. `maxFileBytes` bounds the
    // file read and written (tests take a small one).
    explicit OptionStore(QString filePath, qint64 maxFileBytes = MaxFileBytes);
    ~OptionStore();

    OptionStore(const OptionStore&) = delete;
    OptionStore& operator=(const OptionStore&) = delete;

    // The process-wide store in defaultFolder().
    static OptionStore& instance();
    // The folder of the process-wide store: set by setFolder, otherwise the user's
    // XDG configuration folder followed by "Tavisco".
    static QString defaultFolder();
    // Points the process-wide store at another folder (tests); an empty folder
    // restores the default. References from instance() taken before are invalid.
    static void setFolder(const QString& folder);
    static QString fileName() { return QStringLiteral("options.json"); }

    QString filePath() const { return m_filePath; }
    // Where an unreadable store file was moved at start (empty when none was), so the
    // program can tell the operator. When such a file could not be moved, the store
    // starts empty and writes nothing (`writable` is false), so the file stays as it was.
    QString keptAside() const { return m_keptAside; }
    // Why the store file could not be read at start, naming it; empty when it was read or
    // did not exist.
    QString loadError() const { return m_loadError; }
    bool writable() const { return !m_readOnly; }

    bool keyExists(const QString& key) const;
    // Creates the key and every missing key above it; true when it exists afterwards.
    bool createKey(const QString& key);
    // Deletes a key that has no sub-keys, with its values. False when the key is
    // missing or still has sub-keys.
    bool deleteKey(const QString& key);

    ValueType valueType(const QString& key, const QString& name) const;
    bool valueExists(const QString& key, const QString& name) const
    {
        return valueType(key, name) != ValueType::None;
    }
    // Each read gives nothing when the key or the value is missing or the value
    // has another type.
    std::optional<quint32> readDWord(const QString& key, const QString& name) const;
    std::optional<QString> readString(const QString& key, const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& key, const QString& name) const;

    // Writes fail when the key does not exist (create it first) or the store
    // cannot be saved.
    bool writeDWord(const QString& key, const QString& name, quint32 value);
    bool writeString(const QString& key, const QString& name, const QString& value);
    bool writeBinary(const QString& key, const QString& name, const QByteArray& value);
    bool deleteValue(const QString& key, const QString& name);

private:
    struct Value
    {
        QString name;
        ValueType type = ValueType::None;
        quint32 dword = 0;
        QString text;
        QByteArray binary;
    };
    struct Key
    {
        QString path;
        std::map<QString, Value> values; // by lower-case name
    };
    using Keys = std::map<QString, Key>; // by lower-case normalised path

    static QString normalise(const QString& key);
    const Value* findValue(const QString& key, const QString& name) const;
    // The value's `field` when the value exists with `type`.
    template <typename T>
    std::optional<T> read(const QString& key, const QString& name, ValueType type, T Value::*field) const;
    bool writeValue(const QString& key, Value value);
    // Replaces the keys with `changed` when it can be saved; else keeps them.
    bool commit(Keys changed);
    void load();
    QByteArray serialise(const Keys& keys) const;

    const QString m_filePath;
    const qint64 m_maxFileBytes;
    mutable std::mutex m_mutex;
    Keys m_keys;
    QString m_keptAside;
    QString m_loadError;
    bool m_readOnly = false;
};
