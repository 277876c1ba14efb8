// Feeds arbitrary bytes to the option store's reader (options.json) and reads every kind
// of value back.
#include "OptionStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/options-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("options.json"));
    // An unreadable file is moved aside by the store; each run starts from an empty folder.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    OptionStore store(path);
    const QString key = QStringLiteral("Software\\Tavisco\\Option");
    store.keyExists(key);
    store.readDWord(key, QStringLiteral("AutoRun"));
    store.readString(key, QStringLiteral("SettingsPassword"));
    store.readBinary(key, QStringLiteral("Rect"));
    return 0;
}
