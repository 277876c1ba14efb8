#include "ProgramFile.h"

#include "AtomicFile.h"
#include "LanguageCatalog.h"
#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"
#include "RWRegistry.h"
#include "Registry.h"
#include "RegularFile.h"

namespace {

// Why the reader would refuse `data` for what it holds; empty when it would not.
QString beyondLimits(const ProgramFileData& data)
{
    const CProgramData& program = data.program;
    if (program.GetPageCount() > ProgramFileLimits::MaxPages)
        return QStringLiteral("the program has %1 pages, more than the %2 a program file may hold")
            .arg(program.GetPageCount())
            .arg(ProgramFileLimits::MaxPages);
    qint64 windows = 0;
    for (int p = 0; p < program.GetPageCount(); ++p)
        windows += program.GetWindowCount(p);
    if (windows > ProgramFileLimits::MaxWindows)
        return QStringLiteral("the program has %1 windows, more than the %2 a program file may hold")
            .arg(windows)
            .arg(ProgramFileLimits::MaxWindows);
    if (data.timers.size() > std::size_t(ProgramFileLimits::MaxTimers))
        return QStringLiteral(
                   "the program has %1 timed-play entries, more than the %2 a program file may hold")
            .arg(data.timers.size())
            .arg(ProgramFileLimits::MaxTimers);
    return ProgramFileLimits::beyondOutput(data.rcScreen, program);
}

} // namespace

bool ProgramFile::Save(const QString& path, const ProgramFileData& data, TimerSection section, int& markIndex,
                       QString* error, mode_t sourcePermissions)
{
    // What the reader would refuse is not written: the file there stays as it was.
    const QString beyond = beyondLimits(data);
    if (!beyond.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 is not written: %2").arg(path, beyond);
        return false;
    }
    ProgramFileWriter writer(GetLanguageString(QStringLiteral("IS_NOTWEEKCONFINE")));
    // Encoded straight into the file piece by piece: a large program needs no buffer of
    // its whole size, and a program found too large on the way is not written.
    qint64 written = 0;
    const auto produce = [&](const ChunkSink& sink) {
        const ChunkSink bounded = [&](const char* bytes, qint64 length) {
            written += length;
            return written <= MaxFileBytes && sink(bytes, length);
        };
        return writer.encode(data, section, bounded);
    };
    QString writeError;
    if (!writeFileAtomically(path, produce, &writeError, FileAccess::Shared, sourcePermissions)) {
        if (error)
            *error = written > MaxFileBytes
                         ? QStringLiteral("%1 is not written: the program takes more than the %2 bytes a "
                                          "program file may hold")
                               .arg(path)
                               .arg(MaxFileBytes)
                         : writeError;
        return false;
    }
    if (section == TimerSection::Saved && writer.lastForm()) {
        markIndex = *writer.lastForm();
        StoreMarkIndex(markIndex);
    }
    return true;
}

ProgramFile::Load ProgramFile::Open(const QString& path, TimerSection section, int& markIndex)
{
    Load result;
    // Only a regular file within the bound: a FIFO or a device named as a program would hold
    // the caller in open() or read() for ever. Only a file that is not there is "not found":
    // one that is there but cannot be opened (no permission, an I/O error) is the operator's
    // and must not be taken for an empty program.
    const RegularFile::Result file = RegularFile::read(path, MaxFileBytes);
    if (file.status == RegularFile::Status::Missing || (file.ok() && file.bytes.isEmpty()))
        return result;
    if (!file.ok()) {
        result.status = Status::Failed;
        result.error = file.error;
        return result;
    }
    const QByteArray& bytes = file.bytes;
    result.permissions = file.permissions;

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
