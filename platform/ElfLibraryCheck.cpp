#include "ElfLibraryCheck.h"

#include <QByteArray>
#include <QIODevice>
#include <QtGlobal>

#include <cstring>

#include <elf.h>
#include <link.h>

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// The layouts the headers are read in: those of this machine's class.
static_assert(sizeof(Header) == (sizeof(void*) == 8 ? 64 : 52), "ELF header size");
static_assert(sizeof(ProgramHeader) == (sizeof(void*) == 8 ? 56 : 32), "ELF program header size");

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeByteOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;

// Whether [offset, offset + length) lies within a file of `size` bytes, without overflow.
bool withinFile(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return length <= size && offset <= size - length;
}

QString pastTheEnd(const QString& what, std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return QStringLiteral("is cut short or damaged: %1 (bytes %2 to %3) lies past its end (%4 bytes)")
        .arg(what)
        .arg(offset)
        .arg(offset + length) // may wrap for a damaged header; it is only said
        .arg(size);
}

bool readAt(QIODevice& file, std::uint64_t offset, char* into, qint64 length)
{
    return file.seek(qint64(offset)) && file.read(into, length) == length;
}

} // namespace

namespace ElfLibraryCheck {

QString problem(QIODevice& file)
{
    const qint64 fileSize = file.size();
    if (fileSize < qint64(sizeof(Header)))
        return QStringLiteral("is too short to be a library: %1 bytes").arg(fileSize);
    const auto size = std::uint64_t(fileSize);
    Header header{};
    if (!readAt(file, 0, reinterpret_cast<char*>(&header), sizeof header))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("is not an ELF library");
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_ident[EI_DATA] != kNativeByteOrder)
        return QStringLiteral("is not a %1-bit %2-endian library, as this machine's are")
            .arg(sizeof(void*) * 8)
            .arg(kNativeByteOrder == ELFDATA2LSB ? QLatin1String("little") : QLatin1String("big"));
    if (header.e_phnum == 0)
        return QString(); // nothing is mapped; the loader says what it lacks
    if (header.e_phentsize != sizeof(ProgramHeader))
        return QStringLiteral("is damaged: its program headers are %1 bytes each, not %2")
            .arg(header.e_phentsize)
            .arg(sizeof(ProgramHeader));
    const std::uint64_t tableBytes = std::uint64_t(header.e_phnum) * sizeof(ProgramHeader);
    if (!withinFile(header.e_phoff, tableBytes, size))
        return pastTheEnd(QStringLiteral("its program header table"), header.e_phoff, tableBytes, size);
    // At most 65535 entries: a few MiB at the very most, within the file.
    QByteArray table(int(tableBytes), Qt::Uninitialized);
    if (!readAt(file, header.e_phoff, table.data(), table.size()))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    int loadable = 0; // counted from 1, in the order of the table
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        std::memcpy(&segment, table.constData() + std::size_t(i) * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD)
            continue;
        ++loadable;
        if (!withinFile(segment.p_offset, segment.p_filesz, size))
            return pastTheEnd(QStringLiteral("its loadable segment %1").arg(loadable), segment.p_offset,
                              segment.p_filesz, size);
    }
    return QString();
}

} // namespace ElfLibraryCheck
