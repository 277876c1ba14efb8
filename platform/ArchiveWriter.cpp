#include "ArchiveWriter.h"

#include "TextCodec.h"

#include <cstring>

void ArchiveWriter::writeUInt8(std::uint8_t value)
{
    m_data.append(static_cast<char>(value));
}

void ArchiveWriter::writeUInt16(std::uint16_t value)
{
    writeLittleEndian(value, 2);
}

void ArchiveWriter::writeUInt32(std::uint32_t value)
{
    writeLittleEndian(value, 4);
}

void ArchiveWriter::writeUInt64(std::uint64_t value)
{
    writeLittleEndian(value, 8);
}

void ArchiveWriter::writeLittleEndian(std::uint64_t value, int size)
{
    char bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    m_data.append(bytes, size);
}

void ArchiveWriter::writeFloat(float value)
{
    static_assert(sizeof(float) == 4, "archive floats are IEEE single precision");
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt32(bits);
}

void ArchiveWriter::writeDouble(double value)
{
    static_assert(sizeof(double) == 8, "archive doubles are IEEE double precision");
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt64(bits);
}

void ArchiveWriter::writeLength(std::uint32_t length)
{
    if (length < 0xFF) {
        writeUInt8(static_cast<std::uint8_t>(length));
        return;
    }
    writeUInt8(0xFF);
    if (length < 0xFFFE) {
        writeUInt16(static_cast<std::uint16_t>(length));
        return;
    }
    writeUInt16(0xFFFF);
    writeUInt32(length);
}

void ArchiveWriter::writeString(const QString& text)
{
    writeUInt8(0xFF);
    writeUInt16(0xFFFE);
    writeLength(static_cast<std::uint32_t>(text.size()));
    m_data.append(TextCodec::toUtf16Le(text));
}

void ArchiveWriter::writeCodePageString(const QString& text)
{
    const QByteArray bytes = TextCodec::toCodePage(text);
    writeLength(static_cast<std::uint32_t>(bytes.size()));
    m_data.append(bytes);
}

void ArchiveWriter::writeCount(std::uint32_t count)
{
    if (count < 0xFFFF) {
        writeUInt16(static_cast<std::uint16_t>(count));
        return;
    }
    writeUInt16(0xFFFF);
    writeUInt32(count);
}
