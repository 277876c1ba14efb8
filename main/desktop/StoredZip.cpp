#include "StoredZip.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint16 kZipVersion = 10; // 1.0: stored entries only
constexpr quint16 kDosDate = 0x21;  // 1980-01-01, so the same content gives the same bytes
constexpr quint16 kDosTime = 0;

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The fields a local header and a central directory entry share, from "version needed" on.
void putShared(QByteArray& out, quint32 crc, const QByteArray& name, const QByteArray& data)
{
    put16(out, kZipVersion);
    put16(out, 0); // flags
    put16(out, 0); // method: stored
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, quint32(data.size())); // compressed size
    put32(out, quint32(data.size())); // uncompressed size
    put16(out, quint16(name.size()));
    put16(out, 0); // extra field length
}

} // namespace

void StoredZip::add(const QString& name, const QByteArray& data)
{
    m_entries.push_back({name.toLatin1(), data});
}

quint32 StoredZip::crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray StoredZip::bytes() const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry& entry : m_entries) {
        const quint32 crc = crc32(entry.data);
        const quint32 offset = quint32(out.size());
        put32(out, kLocalHeader);
        putShared(out, crc, entry.name, entry.data);
        out += entry.name;
        out += entry.data;

        put32(directory, kCentralHeader);
        put16(directory, kZipVersion); // made by
        putShared(directory, crc, entry.name, entry.data);
        put16(directory, 0); // comment length
        put16(directory, 0); // disk number
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, kEndOfDirectory);
    put16(out, 0); // this disk
    put16(out, 0); // disk of the directory
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0); // comment length
    return out;
}
