#pragma once

#include "ArchiveError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Loads values stored by ArchiveWriter (or by the class library's archive) from
// bytes held in memory. Reading is bounded: every field, length and count is
// checked against the bytes left before anything is allocated, and a short or
// malformed input raises ArchiveError. A reader never allocates more than the
// input's own size for one field.
// Not thread-safe: one reader belongs to one thread at a time.
class ArchiveReader
{
public:
    explicit ArchiveReader(QByteArray data);

    std::uint8_t readUInt8();
    std::int8_t readInt8() { return static_cast<std::int8_t>(readUInt8()); }
    std::uint16_t readUInt16();
    std::int16_t readInt16() { return static_cast<std::int16_t>(readUInt16()); }
    std::uint32_t readUInt32();
    std::int32_t readInt32() { return static_cast<std::int32_t>(readUInt32()); }
    std::uint64_t readUInt64();
    std::int64_t readInt64() { return static_cast<std::int64_t>(readUInt64()); }
    float readFloat();
    double readDouble();

    // A string in either form: the UTF-16 form (tag and marker first) or the
    // 8-bit form, whose bytes are code-page (GBK) text.
    QString readString();

    // An element count in the 16/32-bit form, checked so that `count` elements of
    // at least `minBytesEach` bytes can still follow.
    std::uint32_t readCount(qint64 minBytesEach);
    // Checks a count read in another form (a plain int) the same way; a negative
    // count is taken as no elements, as the file formats define it.
    void requireElements(qint64 count, qint64 minBytesEach) const;

    QByteArray readBytes(qint64 length);
    void skip(qint64 length);

    qint64 position() const { return m_position; }
    qint64 remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    // Fails with EndOfData when fewer than `length` bytes are left.
    void require(qint64 length) const;
    [[noreturn]] void fail(ArchiveError::Kind kind, const QString& what) const;

    QByteArray m_data;
    qint64 m_position = 0;
};
