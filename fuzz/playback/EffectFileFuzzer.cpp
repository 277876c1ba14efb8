#include "EffectFilePlayback.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string is read without a crash or a read past its end; a file that is read
// draws its first frames and a far one on a small canvas.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    EffectFilePlayback playback;
    if (!playback.loadBytes(bytes, QSize(13, 7))) {
        if (playback.loaded())
            __builtin_trap();
        return 0;
    }
    // Every colour takes four bytes of the file.
    const EffectFileValues& values = playback.values();
    if ((values.effect.vecKeyColors.size() + values.effect.vecTransColors.size()) * 4 > size ||
        values.nFrameRate <= 0)
        __builtin_trap();
    for (const std::uint32_t frame : {0u, 1u, 2u, 50u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        playback.drawFrame(frame);
    return 0;
}
