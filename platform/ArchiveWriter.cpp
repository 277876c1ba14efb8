#include "ArchiveWriter.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>
#include <utility>

ArchiveWriter::ArchiveWriter(Sink sink, int pieceBytes) : m_sink(std::move(sink)), m_pieceBytes(std::max(pieceBytes, 1))
{
}

void ArchiveWriter::grow(int length)
{
    if (m_sink) {
        // One buffer of a piece's size is filled and handed on again and again.
        handOn();
        if (length <= m_data.size())
            return;
        m_data.resize(std::max(length, m_pieceBytes));
        return;
    }
    // Doubling keeps appends amortised constant; resizing past the trimmed size reuses the
    // capacity data() left behind.
    m_data.resize(std::max(m_used + length, std::max(2 * m_data.size(), 256)));
}

void ArchiveWriter::handOn()
{
    if (m_used > 0 && m_sinkOk)
        m_sinkOk = m_sink(m_data.constData(), m_used);
    m_used = 0;
}

bool ArchiveWriter::finish()
{
    if (m_sink)
        handOn();
    return m_sinkOk;
}

const QByteArray& ArchiveWriter::data() const
{
    m_data.resize(m_used);
    return m_data;
}

void ArchiveWriter::writeBytes(const char* bytes, int length)
{
    if (length > 0)
        std::memcpy(room(length), bytes, static_cast<std::size_t>(length));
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
    const ushort* units = text.utf16();
    char* out = room(2 * text.size());
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(units[i], out + 2 * i);
}

void ArchiveWriter::writeCodePageString(const QString& text)
{
    const QByteArray bytes = TextCodec::toCodePage(text);
    writeLength(static_cast<std::uint32_t>(bytes.size()));
    writeBytes(bytes);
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
