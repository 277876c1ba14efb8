#pragma once

#include "ArchiveError.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    QString readString()
    {
        const qint64 length = shortUtf16Length(current(), remaining());
        if (length < 0)
            return readAnyString();
        const char* raw = m_bytes + m_position + kShortUtf16Header;
        m_position += kShortUtf16Header + 2 * length;
        return utf16Text(raw, static_cast<std::size_t>(length));
    }
    // The same string into a fixed array of `capacity` units: at most capacity - 1 units of
    // it, the rest of the array zero (no string is built for the usual short UTF-16 text).
    void readString(char16_t* chars, std::size_t capacity)
    {
        const qint64 length = shortUtf16Length(current(), remaining());
        if (length < 0 || capacity == 0) {
            readAnyString(chars, capacity);
            return;
        }
        const char* raw = m_bytes + m_position + kShortUtf16Header;
        m_position += kShortUtf16Header + 2 * length;
        utf16IntoFixed(raw, static_cast<std::size_t>(length), chars, capacity);
    }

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
    // The bytes from the position on (remaining() of them), for a reader that checks a whole
    // record at once and then moves past it with skip().
    const char* current() const { return m_bytes + m_position; }
    // All the bytes read from (sharing them, as a QByteArray copy does).
    const QByteArray& bytes() const { return m_data; }

    // The usual string, as ArchiveWriter writes every one: the UTF-16 form with a one-byte
    // length. It is read inline, in one check; every other form (or one cut short) takes the
    // general path, which reads and checks each part.
    static constexpr qint64 kShortUtf16Header = 4; // 0xFF, 0xFFFE, the length
    // The length in code units of that string when one starts at `bytes`, whole within the
    // `available` bytes; -1 otherwise.
    static qint64 shortUtf16Length(const char* bytes, qint64 available)
    {
        if (available < kShortUtf16Header)
            return -1;
        std::uint32_t header;
        std::memcpy(&header, bytes, sizeof header);
        header = qFromLittleEndian(header);
        const qint64 length = header >> 24;
        if ((header & 0xFFFFFF) != 0xFFFEFF || length == 0xFF || available - kShortUtf16Header < 2 * length)
            return -1;
        return length;
    }
    // `count` UTF-16LE code units from `raw`.
    static void copyUtf16(const char* raw, char16_t* units, std::size_t count)
    {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        copyBytes(raw, reinterpret_cast<char*>(units), 2 * count);
#else
        for (std::size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(qFromLittleEndian<quint16>(raw + 2 * i));
#endif
    }
    // The text of `count` UTF-16LE code units from `raw`; an empty text allocates nothing.
    static QString utf16Text(const char* raw, std::size_t count)
    {
        if (count == 0)
            return QString();
        QString text(static_cast<int>(count), Qt::Uninitialized);
        copyUtf16(raw, reinterpret_cast<char16_t*>(text.data()), count);
        return text;
    }
    // The same text into a fixed array of `capacity` (at least 1) units: at most capacity - 1
    // units of it, the rest of the array zero.
    static void utf16IntoFixed(const char* raw, std::size_t count, char16_t* chars, std::size_t capacity)
    {
        // Cleared whole first: an array of a known size is cleared in a few stores.
        std::memset(chars, 0, capacity * sizeof(char16_t));
        copyUtf16(raw, chars, std::min(count, capacity - 1));
    }

private:
    // A copy made for the short texts that are the rule, in blocks of at most 16 bytes (the
    // last ones overlapping): a string instruction or a library call takes longer to start
    // than such a text takes to copy.
    static void copyBytes(const char* from, char* to, std::size_t bytes)
    {
        if (bytes > 256) {
            std::memcpy(to, from, bytes);
        } else if (bytes >= 16) {
            for (std::size_t at = 0; at + 16 < bytes; at += 16)
                std::memcpy(to + at, from + at, 16);
            std::memcpy(to + bytes - 16, from + bytes - 16, 16);
        } else if (bytes >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + bytes - 8, from + bytes - 8, 8);
        } else if (bytes >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + bytes - 4, from + bytes - 4, 4);
        } else {
            for (std::size_t at = 0; at < bytes; ++at)
                to[at] = from[at];
        }
    }

    QString readAnyString();
    void readAnyString(char16_t* chars, std::size_t capacity);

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
