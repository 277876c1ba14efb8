#include "ChannelConfig.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string decodes without a crash; a refused one leaves the zones as they were.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<ZONEINFO> zones(1);
    zones[0].nId = 12345;
    QString error;
    if (!ChannelConfig::Decode(bytes, zones, &error)) {
        if (error.isEmpty() || zones.size() != 1 || zones[0].nId != 12345)
            __builtin_trap();
        return 0;
    }
    std::size_t points = 0;
    for (const ZONEINFO& zone : zones)
        for (const CHANNELINFO& channel : zone.vecChannels)
            points += channel.vecPoints.size();
    // Every point takes eight bytes of the file.
    if (points * 8 > size)
        __builtin_trap();
    return 0;
}
