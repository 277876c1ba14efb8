// Feeds arbitrary bytes to the stand-in sending library's area.cfg reader.
#include "AreaConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AreaReadResult result = parseAreaConfig(data, size);
    if (result.ok != result.error.empty())
        __builtin_trap();
    // Every page entry takes at least 20 bytes of the file.
    if (result.ok && result.config.pages.size() > size / 20)
        __builtin_trap();
    return 0;
}
