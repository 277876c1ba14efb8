#include "LightDatCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string must decode without a crash, and what was read must survive a rewrite.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto decoded = LightDatCodec::decode(bytes);
    const auto again = LightDatCodec::decode(LightDatCodec::encode(decoded.lights));
    if (!again.ok() || again.lights != decoded.lights)
        __builtin_trap();
    return 0;
}
