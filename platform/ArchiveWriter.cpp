#include "ArchiveWriter.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

ArchiveWriter::ArchiveWriter(Sink sink, int pieceBytes)
    : m_sink(std::move(sink)), m_pieceBytes(std::max(pieceBytes, 1))
{
}

void ArchiveWriter::adopt(int used)
{
    m_begin = m_data.data();
    m_cursor = m_begin + used;
    m_end = m_begin + m_data.size();
}

void ArchiveWriter::grow(int length)
{
    const int used = static_cast<int>(m_cursor - m_begin);
    if (m_sink) {
        // One buffer of a piece's size is filled and handed on again and again.
        handOn();
        if (length > m_data.size())
            m_data.resize(std::max(length, m_pieceBytes));
        adopt(0);
        return;
    }
    // Growing by half keeps appends amortised constant; resizing past the trimmed size reuses the
    // capacity data() left behind. The room is reserved at the size asked: a resize past the
    // capacity rounds it up to a power of two, up to four times what is written, and a large
    // archive's array then passes the largest block the allocator keeps for reuse and is taken
    // afresh from the system (and faulted in) on every write.
    const qint64 wanted =
        std::max<qint64>(qint64(used) + length, std::max<qint64>(qint64(m_data.size()) * 3 / 2, 256));
    const int size = int(std::min<qint64>(wanted, std::numeric_limits<int>::max() / 2));
    if (size > m_data.capacity())
        m_data.reserve(size);
    m_data.resize(size);
    adopt(used);
}

void ArchiveWriter::handOn()
{
    const qint64 used = m_cursor - m_begin;
    if (used > 0 && m_sinkOk)
        m_sinkOk = m_sink(m_begin, used);
    m_cursor = m_begin;
}

bool ArchiveWriter::finish()
{
    if (m_sink)
        handOn();
    return m_sinkOk;
}

const QByteArray& ArchiveWriter::data() const
{
    // Trimming keeps the allocation, so the pointers into it stay valid; the next write
    // sees no room left and grows the array again.
    const int used = static_cast<int>(m_cursor - m_begin);
    if (m_data.size() != used) {
        m_data.resize(used);
        const_cast<ArchiveWriter*>(this)->m_end = m_cursor;
    }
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
    putLength(room(lengthBytes(length)), length);
}

char* ArchiveWriter::putLength(char* at, std::uint32_t length)
{
    if (length < 0xFF) {
        *at = static_cast<char>(length);
        return at + 1;
    }
    *at = char(0xFF);
    if (length < 0xFFFE) {
        qToLittleEndian<quint16>(static_cast<quint16>(length), at + 1);
        return at + 3;
    }
    qToLittleEndian<quint16>(0xFFFF, at + 1);
    qToLittleEndian<quint32>(length, at + 3);
    return at + 7;
}

char* ArchiveWriter::putString(char* at, const char16_t* units, int length)
{
    *at = char(0xFF);
    qToLittleEndian<quint16>(0xFFFE, at + 1);
    at = putLength(at + 3, static_cast<std::uint32_t>(length));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (length > 0)
        std::memcpy(at, units, 2 * static_cast<std::size_t>(length));
#else
    for (int i = 0; i < length; ++i)
        qToLittleEndian<quint16>(units[i], at + 2 * i);
#endif
    return at + 2 * length;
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
