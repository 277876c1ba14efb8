// Feeds arbitrary bytes, as a DXF drawing, through the import's steps: reading, labels,
// chains and lamps.
#include "DxfRead.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    DxfRead dxf;
    if (!dxf.read(bytes))
        return 0;
    int maxPort = 0;
    const DxfRead::Scheme scheme = dxf.classifyLabels(maxPort);
    if (scheme == DxfRead::Mixed || !dxf.collectLabels(scheme, maxPort))
        return 0;
    dxf.buildChains();
    std::size_t lamps = 0;
    for (const auto& port : dxf.portPoints())
        lamps += port.size();
    // Each circle gives one lamp at most.
    if (dxf.portPoints().size() > static_cast<std::size_t>(DxfRead::kMaxPorts) ||
        lamps > dxf.circles().size())
        __builtin_trap();
    return 0;
}
