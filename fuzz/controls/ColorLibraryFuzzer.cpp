#include "ColorLibraryFile.h"
#include "ColorStrip.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string decodes without a crash; a refused one leaves the sets as they were, an
// accepted one writes back to sets that read the same, and every set's strip is drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    COLORSET marker;
    marker.strName = QStringLiteral("kept");
    std::vector<COLORSET> sets{marker};
    QString error;
    if (!ColorLibraryFile::decode(bytes, sets, &error)) {
        if (error.isEmpty() || sets.size() != 1 || sets[0] != marker)
            __builtin_trap();
        return 0;
    }
    // The count takes four bytes, every set at least 17 more, every colour four.
    std::size_t colours = 0;
    for (const COLORSET& set : sets) {
        colours += set.vecColors.size();
        ColorStrip::columns(set);
    }
    if (4 + sets.size() * 17 + colours * 4 > size)
        __builtin_trap();
    std::vector<COLORSET> again;
    if (!ColorLibraryFile::decode(ColorLibraryFile::encode(sets), again) || again != sets)
        __builtin_trap();
    return 0;
}
