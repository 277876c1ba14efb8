// Feeds arbitrary bytes, as the lamp-type plug-in's JSON text, to the lamp layout
// program's reader of it.
#include "LampTypeList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<int>(size));
    LampTypeList::LampTypes types;
    QString lampType;
    LampTypeList::readLampTypes(types, lampType, json);
    if (types.size() > static_cast<std::size_t>(LampTypeList::kMaxLampTypes) + 2)
        __builtin_trap();
    return 0;
}
