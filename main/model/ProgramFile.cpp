#include "ProgramFile.h"

#include "AtomicFile.h"
#include "LanguageCatalog.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"
#include "RWRegistry.h"
#include "Registry.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ProgramFile::Save(const QString& path, const ProgramFileData& data, TimerSection section, int& markIndex,
                       QString* error)
{
    ProgramFileWriter writer(GetLanguageString(QStringLiteral("IS_NOTWEEKCONFINE")));
    // Encoded straight into the file piece by piece: a large program needs no buffer of
    // its whole size.
    const auto produce = [&](const ChunkSink& sink) { return writer.encode(data, section, sink); };
    if (!writeFileAtomically(path, produce, error))
        return false;
    if (section == TimerSection::Saved && writer.lastForm()) {
        markIndex = *writer.lastForm();
        StoreMarkIndex(markIndex);
    }
    return true;
}

ProgramFile::Load ProgramFile::Open(const QString& path, TimerSection section, int& markIndex)
{
    Load result;
    // Opened without blocking and checked on the descriptor: a FIFO or a device named as a
    // program would hold the caller in open() or read() for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only a file that is not there is "not found": one that is there but cannot be
        // opened (no permission, an I/O error) is the operator's and must not be taken
        // for an empty program.
        const int openError = errno;
        if (openError == ENOENT || openError == ENOTDIR)
            return result;
        result.status = Status::Failed;
        result.error = QStringLiteral("%1 could not be opened: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(openError)));
        return result;
    }
    QFile file;
    struct stat info
    {
    };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (regular)
            return result;
    }
    if (!regular) {
        result.status = Status::Failed;
        result.error = QStringLiteral("%1 is not a program file: it is not a regular file").arg(path);
        return result;
    }
    if (info.st_size == 0)
        return result;
    if (info.st_size > MaxFileBytes) {
        result.status = Status::Failed;
        result.error = QStringLiteral("%1 is too large to be a program file: %2 bytes, at most %3")
                           .arg(path)
                           .arg(qint64(info.st_size))
                           .arg(MaxFileBytes);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        result.status = Status::Failed;
        result.error = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return result;
    }

    int savedForm = markIndex == TimerFormWeekdays ? TimerFormWeekdays : TimerFormWeekText;
    if (section == TimerSection::Saved) {
        if (const std::optional<int> stored = StoredMarkIndex())
            savedForm = *stored;
    }
    const ProgramFileReader reader(savedForm, GetLanguageString(QStringLiteral("IS_WEATHER")));
    ProgramFileDecoded decoded = reader.decode(bytes, section);
    if (!decoded.ok) {
        result.status = Status::Failed;
        result.error = QStringLiteral("%1 is not a readable program file: %2").arg(path, decoded.error);
        return result;
    }
    if (decoded.lastForm)
        markIndex = *decoded.lastForm;
    result.status = Status::Loaded;
    result.data = std::move(decoded.data);
    return result;
}

std::optional<int> ProgramFile::StoredMarkIndex()
{
    CRegistry registry(HKEY_CURRENT_USER);
    DWORD value = 0;
    if (!registry.Open(HKEY_CURRENT_USER, QString::fromLatin1(CRWRegistry::OptionKey)) ||
        !registry.ReadDWORD(QString::fromLatin1(MarkIndexName), value))
        return std::nullopt;
    if (value != TimerFormWeekText && value != TimerFormWeekdays)
        return std::nullopt;
    return static_cast<int>(value);
}

bool ProgramFile::StoreMarkIndex(int form)
{
    // Opened, not created: without the Option key the value is not written.
    CRegistry registry(HKEY_CURRENT_USER);
    return registry.Open(HKEY_CURRENT_USER, QString::fromLatin1(CRWRegistry::OptionKey)) &&
           registry.WriteDWORD(QString::fromLatin1(MarkIndexName), static_cast<DWORD>(form));
}
