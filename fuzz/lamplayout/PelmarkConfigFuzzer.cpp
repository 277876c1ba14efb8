#include "PelmarkConfig.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Any bytes as config.ini are read without a crash: either as a file, whose values written
// back over it (its other keys kept where they read back) read again the same, or as
// unreadable with a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = PelmarkConfig::filePath(folder.path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }

    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    QString error;
    const PelmarkConfig config = PelmarkConfig::read(path, &source, &error);
    if (source == PelmarkConfig::Source::Missing)
        __builtin_trap();
    if (source == PelmarkConfig::Source::Unreadable) {
        if (error.isEmpty() || !config.sameValues(PelmarkConfig{}))
            __builtin_trap();
        return 0;
    }

    QString writeError;
    if (!config.write(path, &writeError))
        __builtin_trap();
    const PelmarkConfig again = PelmarkConfig::read(path, &source, &error);
    if (source != PelmarkConfig::Source::File || !again.sameValues(config))
        __builtin_trap();
    return 0;
}
