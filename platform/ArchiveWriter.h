#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Stores values in the class library's binary archive form, byte for byte:
// little-endian numbers without padding, the length-prefixed string forms,
// the 16-bit count with its 32-bit escape, and raw blocks. The bytes collect in
// memory; the caller writes them out in one piece (writeFileAtomically).
// Not thread-safe: one writer belongs to one thread at a time.
class ArchiveWriter
{
public:
    void writeUInt8(std::uint8_t value);
    void writeInt8(std::int8_t value) { writeUInt8(static_cast<std::uint8_t>(value)); }
    void writeUInt16(std::uint16_t value);
    void writeInt16(std::int16_t value) { writeUInt16(static_cast<std::uint16_t>(value)); }
    void writeUInt32(std::uint32_t value);
    void writeInt32(std::int32_t value) { writeUInt32(static_cast<std::uint32_t>(value)); }
    void writeUInt64(std::uint64_t value);
    void writeInt64(std::int64_t value) { writeUInt64(static_cast<std::uint64_t>(value)); }
    void writeFloat(float value);
    void writeDouble(double value);

    // UTF-16 string form: tag 0xFF, marker 0xFFFE, length in code units, UTF-16LE text.
    void writeString(const QString& text);
    // 8-bit string form: length in bytes, then the text in the code page (GBK).
    void writeCodePageString(const QString& text);
    // Element count: 16 bits, or 0xFFFF followed by 32 bits from 0xFFFF on.
    void writeCount(std::uint32_t count);
    void writeBytes(const QByteArray& bytes) { m_data.append(bytes); }
    void writeBytes(const char* bytes, int length) { m_data.append(bytes, length); }

    const QByteArray& data() const { return m_data; }
    qint64 size() const { return m_data.size(); }

private:
    // Length forms shared by both string forms: < 0xFF one byte; < 0xFFFE 0xFF and
    // 16 bits; otherwise 0xFF, 0xFFFF and 32 bits.
    void writeLength(std::uint32_t length);
    // The low `size` bytes of `value`, least significant first.
    void writeLittleEndian(std::uint64_t value, int size);

    QByteArray m_data;
};
