// Feeds arbitrary bytes to the .rgb program reader and, when it accepts them, converts
// every frame and builds the program head and gamma table from them.
#include "RgbProgram.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    RgbProgramLayout layout;
    const ProgramError error = RgbProgram::parseLayout(bytes, size, layout);
    if (error == ProgramError::BadPortTable)
        return 0;
    RgbProgram::buildProgramHead(layout, error == ProgramError::None);
    if (error != ProgramError::None)
        return 0;
    RgbProgram::buildGammaTable(layout);
    const std::uint64_t outputBytes = RgbProgram::dataLength(layout);
    if (outputBytes > (64u << 20))
        return 0;
    std::vector<std::uint8_t> out(outputBytes);
    RgbProgram::convertFrames(layout, data + layout.frameOffset, layout.frameCount, out.data());
    return 0;
}
