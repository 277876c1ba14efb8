// Feeds arbitrary bytes as a library file to the check made before a library is loaded. Only
// the file's size can change the answer in one direction: what fits stays accepted when the
// file grows, and what is refused stays refused when it is cut shorter.
#include "ElfLibraryCheck.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <elf.h>

namespace {

bool accepted(QByteArray bytes)
{
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        __builtin_trap();
    return ElfLibraryCheck::problem(file).isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (accepted(bytes)) {
        // Only an ELF file past its header passes, and longer it still does.
        if (size < 64 || std::memcmp(data, ELFMAG, SELFMAG) != 0 || !accepted(bytes + QByteArray(4096, '\0')))
            __builtin_trap();
    } else if (size > 0 && accepted(bytes.left(int(size) - 1))) {
        __builtin_trap();
    }
    return 0;
}
