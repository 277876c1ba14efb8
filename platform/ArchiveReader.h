#pragma once

#include "ArchiveError.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

// Loads values stored by ArchiveWriter (or by the class library's archive) from
// bytes held in memory. Reading is bounded: every field, length and count is
// checked against the bytes left before anything is allocated, and a short or
// malformed input raises ArchiveError. A reader never allocates more than the
// input's own size for one field.
// Fixed-size values are read inline, in one load each with one bounds check, since
// program files hold hundreds of thousands of them.
// Not thread-safe: one reader belongs to one thread at a time.
class ArchiveReader
{
public:
    explicit ArchiveReader(QByteArray data);

    std::uint8_t readUInt8() { return readLittleEndian<std::uint8_t>(); }
    std::int8_t readInt8() { return static_cast<std::int8_t>(readUInt8()); }
    std::uint16_t readUInt16() { return readLittleEndian<std::uint16_t>(); }
    std::int16_t readInt16() { return static_cast<std::int16_t>(readUInt16()); }
    std::uint32_t readUInt32() { return readLittleEndian<std::uint32_t>(); }
    std::int32_t readInt32() { return static_cast<std::int32_t>(readUInt32()); }
    std::uint64_t readUInt64() { return readLittleEndian<std::uint64_t>(); }
    std::int64_t readInt64() { return static_cast<std::int64_t>(readUInt64()); }
    float readFloat();
    double readDouble();

    // A string in either form: the UTF-16 form (tag and marker first) or the
    // 8-bit form, whose bytes are code-page (GBK) text.
    QString readString();
    // The same string into a fixed array of `capacity` units: at most capacity - 1 units of
    // it, the rest of the array zero (no string is built for the usual short UTF-16 text).
    void readString(char16_t* chars, std::size_t capacity);

    // An element count in the 16/32-bit form, checked so that `count` elements of
    // at least `minBytesEach` bytes can still follow.
    std::uint32_t readCount(qint64 minBytesEach);
    // Checks a count read in another form (a plain int) the same way; a negative
    // count is taken as no elements, as the file formats define it.
    void requireElements(qint64 count, qint64 minBytesEach) const;
    // A count stored as a plain 32-bit int, checked the same way.
    std::int32_t readIntCount(qint64 minBytesEach);
    // The shortest string encoding (the one-byte 8-bit form of an empty text), for the
    // smallest sizes of records that hold strings.
    static constexpr qint64 kShortestString = 1;

    QByteArray readBytes(qint64 length);
    void skip(qint64 length);

    qint64 position() const { return m_position; }
    qint64 remaining() const { return m_size - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    template <typename T> T readLittleEndian()
    {
        if (remaining() < static_cast<qint64>(sizeof(T)))
            failShort(sizeof(T));
        const T value = qFromLittleEndian<T>(m_bytes + m_position);
        m_position += static_cast<qint64>(sizeof(T));
        return value;
    }

    // Reads a string's tag, marker and length; the text's bytes follow.
    struct StringHeader
    {
        bool utf16 = false;
        std::uint32_t length = 0; // in code units (UTF-16) or bytes
    };
    StringHeader readStringHeader();

    // Fails with EndOfData when fewer than `length` bytes are left.
    void require(qint64 length) const;
    [[noreturn]] void failShort(qint64 length) const;
    [[noreturn]] void fail(ArchiveError::Kind kind, const QString& what) const;

    QByteArray m_data;
    const char* m_bytes = nullptr; // m_data's bytes; m_data is never changed, so this stays valid
    qint64 m_size = 0;
    qint64 m_position = 0;
};
