// Feeds arbitrary bytes, as a .dotj project file, to the project reader; whatever it takes
// must keep the file's limits, hold no more lamps than the file does, and be written again
// without fault.
#include "ProjectFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const ProjectFile::ReadResult r = ProjectFile::read(bytes);
    if (!r.ok)
        return 0;
    const ProjectFile::Project& p = r.loaded.project;
    std::size_t lamps = 0;
    for (const auto& port : p.ports)
        lamps += port.size();
    // Every lamp is an element of a port's "dots", two bytes at the least.
    if (p.ports.empty() || p.ports.size() > static_cast<std::size_t>(ProjectFile::kMaxPorts) ||
        lamps > static_cast<std::size_t>(ProjectFile::kMaxLamps) || lamps > size / 2 || p.portsPerControl < 1)
        __builtin_trap();
    if (!ProjectFile::read(ProjectFile::write(p)).ok)
        __builtin_trap();
    return 0;
}
