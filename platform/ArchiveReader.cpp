/*
 * Holds the reader's slower paths: the general string forms, strings read into fixed arrays,
 * counted blocks, raw bytes and skips. Each one checks the bytes left before it moves past data. A
 * failure raises ArchiveError carrying the reader's position at the time.
 */
#include "ArchiveReader.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>
#include <utility>

// m_data is declared first, so it is filled before m_bytes takes its buffer.
ArchiveReader::ArchiveReader(QByteArray data)
    : m_data(std::move(data)), m_bytes(m_data.constData()), m_size(m_data.size())
{
}

void ArchiveReader::fail(ArchiveError::Kind kind, const QString& what) const
{
    throw ArchiveError(kind, m_position, what);
}

void ArchiveReader::failShort(qint64 length) const
{
    fail(ArchiveError::Kind::EndOfData, QStringLiteral("archive ends before %1 more bytes").arg(length));
}

void ArchiveReader::require(qint64 length) const
{
    // A negative length fails as well, so a length derived from bad input cannot move the position
    // backwards.
    if (length < 0 || length > remaining())
        failShort(length);
}

float ArchiveReader::readFloat()
{
    // The bits are copied into the float rather than cast, which is defined for any bit pattern.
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

ArchiveReader::StringHeader ArchiveReader::readStringHeader()
{
    StringHeader header;
    // A first byte below 0xFF is the 8-bit length itself. A 0xFF byte leads to a 16-bit word,
    // which is either the UTF-16 marker 0xFFFE, a length below 0xFFFE, or 0xFFFF announcing a
    // 32-bit length.
    std::uint32_t length = readUInt8();
    if (length == 0xFF) {
        std::uint16_t word = readUInt16();
        if (word == 0xFFFE) {
            // UTF-16 marker; the length follows in its own forms.
            header.utf16 = true;
            // After the marker the length starts over in the same forms. For example, FF FE FF 05
            // means five UTF-16 units, ten bytes of text.
            length = readUInt8();
            if (length == 0xFF)
                word = readUInt16();
        }
        // Here `word` is the one read after the marker, or the first word when there was no
        // marker.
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
    header.length = length;
    // The text's bytes are checked here, so callers can move past them without a further check.
    require(header.utf16 ? 2 * static_cast<qint64>(length) : length);
    return header;
}

QString ArchiveReader::readAnyString()
{
    const StringHeader header = readStringHeader();
    const char* raw = m_bytes + m_position;
    const qint64 bytes = header.utf16 ? 2 * static_cast<qint64>(header.length) : header.length;
    // The position moves past the text before the text is converted.
    m_position += bytes;
    if (header.length == 0)
        return QString(); // an empty text allocates nothing
    if (!header.utf16)
        return TextCodec::fromCodePage(raw, static_cast<int>(bytes));
    return utf16Text(raw, header.length);
}

void ArchiveReader::readAnyString(char16_t* chars, std::size_t capacity)
{
    // With no room the string is still read, so the position stays in step with the fields that
    // follow.
    if (capacity == 0) {
        readAnyString();
        return;
    }
    const qint64 start = m_position;
    const StringHeader header = readStringHeader();
    if (!header.utf16) {
        // Code-page text is converted as a whole; it is rare in the fields read this way.
        m_position = start;
        TextCodec::toFixed(readAnyString(), chars, capacity);
        return;
    }
    const char* raw = m_bytes + m_position;
    m_position += 2 * static_cast<qint64>(header.length);
    utf16IntoFixed(raw, header.length, chars, capacity);
}

std::uint32_t ArchiveReader::readCount(qint64 minBytesEach)
{
    // A 16-bit 0xFFFF escapes to a 32-bit count.
    std::uint32_t count = readUInt16();
    if (count == 0xFFFF)
        count = readUInt32();
    // For example, a count of 1000 at 4 bytes each fails with 3000 bytes left, since 3000 / 4 is
    // only 750.
    requireElements(count, minBytesEach);
    return count;
}

std::int32_t ArchiveReader::readIntCount(qint64 minBytesEach)
{
    const std::int32_t count = readInt32();
    // A negative count passes the check and is returned unchanged.
    requireElements(count, minBytesEach);
    return count;
}

void ArchiveReader::requireElements(qint64 count, qint64 minBytesEach) const
{
    // A zero or negative count needs no bytes. A minimum of 0 bytes per element skips the check
    // entirely.
    if (count <= 0)
        return;
    // Divide rather than multiply so a huge count cannot overflow the check.
    if (minBytesEach > 0 && count > remaining() / minBytesEach)
        fail(ArchiveError::Kind::EndOfData,
             QStringLiteral("%1 elements cannot fit in the %2 bytes left").arg(count).arg(remaining()));
}

QByteArray ArchiveReader::readBytes(qint64 length)
{
    // The check comes first, so mid always returns the full length asked for.
    require(length);
    QByteArray bytes = m_data.mid(static_cast<int>(m_position), static_cast<int>(length));
    m_position += length;
    return bytes;
}

void ArchiveReader::skip(qint64 length)
{
    // A skip has the same bounds as a read, so the position never passes the end.
    require(length);
    m_position += length;
}
