/*
 * Encodes area.cfg: the screen's four edges, the page count, then each page's name, left, top,
 * width and height. Save encodes the whole file first, refuses a result over the bound, and only
 * then replaces the file atomically.
 */
#include "AreaConfig.h"

#include "ArchiveWriter.h"
#include "AtomicFile.h"

namespace {

// right - left without signed overflow: a stored rectangle may hold any values.
std::int32_t extent(std::int32_t low, std::int32_t high)
{
    // The subtraction wraps modulo 2^32 in unsigned arithmetic. For low -2147483648 and high
    // 2147483647 the bits are 0xFFFFFFFF, which reads back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low));
}

} // namespace

QByteArray AreaConfig::Encode(const RECT& screen, const CProgramData& program)
{
    ArchiveWriter out;
    out.writeInt32(screen.left);
    out.writeInt32(screen.top);
    out.writeInt32(screen.right);
    out.writeInt32(screen.bottom);
    out.writeInt32(program.GetPageCount());
    for (int p = 0; p < program.GetPageCount(); ++p) {
        PAGEINFO page;
        // GetPage fills `page` with the page at index p.
        program.GetPage(page, p);
        out.writeString(page.strName);
        out.writeInt32(page.rcPage.left);
        out.writeInt32(page.rcPage.top);
        out.writeInt32(extent(page.rcPage.left, page.rcPage.right));
        out.writeInt32(extent(page.rcPage.top, page.rcPage.bottom));
    }
    return out.data();
}

bool AreaConfig::Save(const QString& folder, const RECT& screen, const CProgramData& program, QString* error)
{
    const QByteArray bytes = Encode(screen, program);
    // The size is checked before anything is written, so an oversize layout leaves the old file in
    // place.
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("the pages take %1 bytes, more than the %2 an area.cfg may hold")
                         .arg(bytes.size())
                         .arg(MaxFileBytes);
        return false;
    }
    return writeFileAtomically(folder + QLatin1String(FileName), bytes, error);
}
