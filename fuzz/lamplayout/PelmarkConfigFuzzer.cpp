#include "IniFileValues.h"
#include "PelmarkConfig.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A key as QSettings looks it up: not empty, no "/" at either end, none doubled.
bool isPlainKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) &&
           !key.contains(QLatin1String("//"));
}

// Whether QSettings calls `bytes` well formed.
bool wellFormedByQSettings(const QString& path, const QByteArray& bytes)
{
    if (!writeFile(path, bytes))
        __builtin_trap();
    const QSettings settings(path, QSettings::IniFormat);
    settings.allKeys();
    const bool wellFormed = settings.status() == QSettings::NoError;
    QFile::remove(path);
    return wellFormed;
}

// Where the reader leaves nothing out, QSettings (which then decodes nothing either) reads the
// same keys and values, and calls the file well formed as the reader does. QSettings keeps a
// UTF-8 byte-order mark in the file's first line, of which the reader takes it for no part: it
// is given the mark on a line of its own for the values, and the file without it for its form.
bool readsAsQSettings(const QTemporaryDir& folder, const QByteArray& bytes, const IniFileValues::Result& read)
{
    // A new name each time: QSettings keeps what it read of a path while its time and size look alike.
    static int count = 0;
    const auto nextPath = [&] { return folder.filePath(QStringLiteral("qsettings-%1.ini").arg(++count)); };
    const QByteArray mark = "\xef\xbb\xbf";
    const bool marked = bytes.startsWith(mark);
    bool same = true;
    if (marked)
        same = wellFormedByQSettings(nextPath(), bytes.mid(mark.size())) == read.wellFormed;
    const QString path = nextPath();
    if (!writeFile(path, marked ? mark + '\n' + bytes.mid(mark.size()) : bytes))
        __builtin_trap();
    {
        const QSettings settings(path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        if (!marked)
            same = (settings.status() == QSettings::NoError) == read.wellFormed;
        const QSet<QString> theirs(keys.cbegin(), keys.cend());
        for (const QString& key : keys) {
            if (isPlainKey(key) && settings.contains(key)) {
                const QVariant value = settings.value(key);
                const QVariant mine = read.values.value(key);
                same = same && mine.userType() == value.userType() && mine == value;
            }
        }
        for (auto it = read.values.cbegin(); it != read.values.cend(); ++it)
            same = same && (!isPlainKey(it.key()) || theirs.contains(it.key()));
    }
    QFile::remove(path);
    return same;
}

} // namespace

// Any bytes as config.ini are read without a crash and without decoding a value: either as a
// file (values in Qt's serialised forms left out and named), whose values written back over it
// (its other keys kept where they read back) read again the same, or as unreadable with a
// reason. What the reader keeps of a file it leaves nothing out of is what QSettings reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString path = PelmarkConfig::filePath(folder.path());
    if (!writeFile(path, bytes))
        __builtin_trap();

    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    QString error;
    const PelmarkConfig config = PelmarkConfig::read(path, &source, &error);
    if (source == PelmarkConfig::Source::Missing)
        __builtin_trap();
    const IniFileValues::Result read = IniFileValues::read(bytes);
    if (read.dropped.isEmpty() && !readsAsQSettings(folder, bytes, read))
        __builtin_trap();
    if (source == PelmarkConfig::Source::Unreadable) {
        if (error.isEmpty() || !config.sameValues(PelmarkConfig{}))
            __builtin_trap();
        return 0;
    }
    if ((source == PelmarkConfig::Source::Incomplete) == error.isEmpty())
        __builtin_trap();

    QString writeError;
    if (!config.write(path, &writeError))
        __builtin_trap();
    const PelmarkConfig again = PelmarkConfig::read(path, &source, &error);
    if (source != PelmarkConfig::Source::File || !again.sameValues(config))
        __builtin_trap();
    return 0;
}
