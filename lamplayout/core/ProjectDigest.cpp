/*
 * Reduces a project to a SHA-256 digest by hashing fixed eight-byte little-endian fields. The
 * canvas values and the ports per control come first, then the port count, then each port's lamp
 * count and its lamps.
 */
#include "ProjectDigest.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

void addInt(QByteArray& bytes, std::int64_t value)
{
    char field[8];
    qToLittleEndian<std::int64_t>(value, field);
    bytes.append(field, sizeof field);
}

void addDouble(QByteArray& bytes, double value)
{
    std::int64_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a double is 64 bits");
    // The double's bit pattern is hashed, not its value, so 0.0 and -0.0 give different digests.
    std::memcpy(&bits, &value, sizeof bits);
    addInt(bytes, bits);
}

} // namespace

QByteArray projectDigest(const ProjectFile::Project& project)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray bytes;
    for (const int value : {project.canvasStartX, project.canvasStartY, project.canvasHDots,
                            project.canvasVDots, project.portsPerControl})
        addInt(bytes, value);
    addInt(bytes, std::int64_t(project.ports.size()));
    for (const std::vector<LayoutDot>& port : project.ports) {
        // Each port's count marks where it ends, so that lamps moved to another port differ.
        addInt(bytes, std::int64_t(port.size()));
        for (const LayoutDot& dot : port) {
            addDouble(bytes, dot.x);
            addDouble(bytes, dot.y);
            addInt(bytes, dot.status);
        }
        // The buffer is hashed and emptied once per port, so it never holds more than one port.
        hash.addData(bytes);
        bytes.clear();
    }
    // This only adds bytes when there are no ports; otherwise the header went in with the first
    // port.
    hash.addData(bytes);
    return hash.result();
}
