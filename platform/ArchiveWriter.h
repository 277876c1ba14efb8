#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <functional>

// Stores values in the class library's binary archive form, byte for byte:
// little-endian numbers without padding, the length-prefixed string forms,
// the 16-bit count with its 32-bit escape, and raw blocks. The bytes collect in
// memory; the caller writes them out in one piece (writeFileAtomically).
// Fixed-size values are stored inline, one store each, into room grown ahead.
// Not thread-safe: one writer belongs to one thread at a time.
class ArchiveWriter
{
public:
    // Takes the bytes in pieces, in order; false once it has failed.
    using Sink = std::function<bool(const char* bytes, qint64 length)>;

    // Collects all bytes in memory (data()).
    ArchiveWriter() = default;
    // Hands the bytes to `sink` in pieces of `pieceBytes` as they are written, so a large
    // archive needs no buffer of its whole size; finish() hands on the rest. data() holds
    // only what has not been handed on yet.
    explicit ArchiveWriter(Sink sink, int pieceBytes = 1 << 20);

    void writeUInt8(std::uint8_t value) { writeLittleEndian(value); }
    void writeInt8(std::int8_t value) { writeUInt8(static_cast<std::uint8_t>(value)); }
    void writeUInt16(std::uint16_t value) { writeLittleEndian(value); }
    void writeInt16(std::int16_t value) { writeUInt16(static_cast<std::uint16_t>(value)); }
    void writeUInt32(std::uint32_t value) { writeLittleEndian(value); }
    void writeInt32(std::int32_t value) { writeUInt32(static_cast<std::uint32_t>(value)); }
    void writeUInt64(std::uint64_t value) { writeLittleEndian(value); }
    void writeInt64(std::int64_t value) { writeUInt64(static_cast<std::uint64_t>(value)); }
    void writeFloat(float value);
    void writeDouble(double value);

    // UTF-16 string form: tag 0xFF, marker 0xFFFE, length in code units, UTF-16LE text.
    void writeString(const QString& text)
    {
        writeString(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    // The same form from `length` code units (a record's fixed array needs no QString).
    void writeString(const char16_t* units, int length)
    {
        putString(room(stringBytes(length)), units, length);
    }
    // The bytes the UTF-16 string form of `length` code units takes.
    static constexpr int stringBytes(int length)
    {
        return 3 + lengthBytes(static_cast<std::uint32_t>(length)) + 2 * length;
    }
    // Stores the UTF-16 string form of `length` units at `at`, stringBytes(length) bytes;
    // returns the end of what it stored.
    static char* putString(char* at, const char16_t* units, int length);
    // 8-bit string form: length in bytes, then the text in the code page (GBK).
    void writeCodePageString(const QString& text);
    // Element count: 16 bits, or 0xFFFF followed by 32 bits from 0xFFFF on.
    void writeCount(std::uint32_t count);
    void writeBytes(const QByteArray& bytes) { writeBytes(bytes.constData(), bytes.size()); }
    void writeBytes(const char* bytes, int length);

    // Space for `length` more bytes at the end, which now count as written: a caller that
    // stores a run of fields of a known length itself fills it whole before the next write.
    char* room(int length)
    {
        if (length > m_end - m_cursor)
            grow(length);
        char* at = m_cursor;
        m_cursor += length;
        return at;
    }

    // The bytes written so far (with a sink: since the last piece handed on).
    const QByteArray& data() const;
    qint64 size() const { return m_cursor - m_begin; }
    // Hands what is left to the sink; false when the sink failed at any piece.
    bool finish();

private:
    template <typename T> void writeLittleEndian(T value)
    {
        qToLittleEndian<T>(value, room(static_cast<int>(sizeof(T))));
    }
    void grow(int length);
    // Points the cursor into m_data after `used` written bytes.
    void adopt(int used);

    // Length forms shared by both string forms: < 0xFF one byte; < 0xFFFE 0xFF and
    // 16 bits; otherwise 0xFF, 0xFFFF and 32 bits.
    void writeLength(std::uint32_t length);
    static constexpr int lengthBytes(std::uint32_t length)
    {
        return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
    }
    // Stores the length form at `at`; returns the end of what it stored.
    static char* putLength(char* at, std::uint32_t length);

    void handOn();

    // Holds the written bytes and room ahead of them; data() trims it to what was written.
    // The pointers are m_data's own (begin, next byte, end of room), kept so a value is
    // stored without asking the array for its size and detach state every time.
    mutable QByteArray m_data;
    char* m_begin = nullptr;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    Sink m_sink;
    int m_pieceBytes = 0;
    bool m_sinkOk = true;
};
