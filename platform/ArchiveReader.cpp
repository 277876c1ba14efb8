#include "ArchiveReader.h"

#include "TextCodec.h"

#include <cstring>
#include <utility>

ArchiveReader::ArchiveReader(QByteArray data) : m_data(std::move(data)) {}

void ArchiveReader::fail(ArchiveError::Kind kind, const QString& what) const
{
    throw ArchiveError(kind, m_position, what);
}

void ArchiveReader::require(qint64 length) const
{
    if (length < 0 || length > remaining())
        fail(ArchiveError::Kind::EndOfData,
             QStringLiteral("archive ends before %1 more bytes").arg(length));
}

std::uint8_t ArchiveReader::readUInt8()
{
    require(1);
    return static_cast<std::uint8_t>(m_data.at(static_cast<int>(m_position++)));
}

std::uint16_t ArchiveReader::readUInt16()
{
    require(2);
    const std::uint16_t low = readUInt8();
    const std::uint16_t high = readUInt8();
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint32_t ArchiveReader::readUInt32()
{
    require(4);
    const std::uint32_t low = readUInt16();
    const std::uint32_t high = readUInt16();
    return low | (high << 16);
}

std::uint64_t ArchiveReader::readUInt64()
{
    require(8);
    const std::uint64_t low = readUInt32();
    const std::uint64_t high = readUInt32();
    return low | (high << 32);
}

float ArchiveReader::readFloat()
{
    const std::uint32_t bits = readUInt32();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ArchiveReader::readDouble()
{
    const std::uint64_t bits = readUInt64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString ArchiveReader::readString()
{
    bool utf16 = false;
    std::uint32_t length = readUInt8();
    if (length == 0xFF) {
        std::uint16_t word = readUInt16();
        if (word == 0xFFFE) {
            // UTF-16 marker; the length follows in its own forms.
            utf16 = true;
            length = readUInt8();
            if (length == 0xFF)
                word = readUInt16();
        }
        if (length == 0xFF) {
            if (word == 0xFFFE)
                fail(ArchiveError::Kind::BadFormat, QStringLiteral("repeated string marker"));
            if (word < 0xFFFE) {
                length = word;
            } else {
                length = readUInt32();
                if (length == 0xFFFFFFFFu)
                    fail(ArchiveError::Kind::BadFormat, QStringLiteral("64-bit string length"));
            }
        }
    }

    const qint64 bytes = utf16 ? 2 * static_cast<qint64>(length) : length;
    require(bytes);
    const QByteArray raw = m_data.mid(static_cast<int>(m_position), static_cast<int>(bytes));
    m_position += bytes;
    return utf16 ? TextCodec::fromUtf16Le(raw) : TextCodec::fromCodePage(raw);
}

std::uint32_t ArchiveReader::readCount(qint64 minBytesEach)
{
    std::uint32_t count = readUInt16();
    if (count == 0xFFFF)
        count = readUInt32();
    requireElements(count, minBytesEach);
    return count;
}

void ArchiveReader::requireElements(qint64 count, qint64 minBytesEach) const
{
    if (count <= 0)
        return;
    // Divide rather than multiply so a huge count cannot overflow the check.
    if (minBytesEach > 0 && count > remaining() / minBytesEach)
        fail(ArchiveError::Kind::EndOfData,
             QStringLiteral("%1 elements cannot fit in the %2 bytes left").arg(count).arg(remaining()));
}

QByteArray ArchiveReader::readBytes(qint64 length)
{
    require(length);
    QByteArray bytes = m_data.mid(static_cast<int>(m_position), static_cast<int>(length));
    m_position += length;
    return bytes;
}

void ArchiveReader::skip(qint64 length)
{
    require(length);
    m_position += length;
}
