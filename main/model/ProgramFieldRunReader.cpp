#include "ProgramFieldRunReader.h"

#include "ArchiveReader.h"
#include "LogFont.h"
#include "ProgramFieldReader.h"
#include "ProgramFileFields.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

// Measures a record's runs by walking its fields: each fixed-size field adds its width to the
// run it is in, each string starts the next run.
class RecordRunCounter
{
public:
    std::vector<qint64> runs{0};

    template <typename T> void field(T&) { runs.back() += qint64(sizeof(T)); }
    void field(QString&) { runs.push_back(0); }
    void face(LOGFONTW&) { runs.push_back(0); }
};

const std::vector<qint64>& itemRecordRuns()
{
    static const std::vector<qint64> runs = [] {
        RecordRunCounter counter;
        PLAYITEMINFO item;
        visitItemFields(counter, item);
        return counter.runs.size() <= std::size_t(ProgramFieldRunReader::MaxStrings) + 1
                   ? counter.runs
                   : std::vector<qint64>();
    }();
    return runs;
}

// The longer length forms of a UTF-16 string as the writer writes them, from `at` (past the
// one-byte length 0xFF, `available` bytes from there on): 0xFF to 0xFFFD units in 16 bits,
// more in 0xFFFF and 32 bits. The units and the bytes the length took; -1 units for a length
// the writer writes in a shorter form, or one the reader refuses.
struct WrittenLength
{
    qint64 units = -1;
    qint64 bytes = 0;
};

Q_NEVER_INLINE WrittenLength writtenLongLength(const char* at, qint64 available)
{
    if (available < 2)
        return {};
    const std::uint16_t word = qFromLittleEndian<std::uint16_t>(at);
    if (word < 0xFFFE)
        return word < 0xFF ? WrittenLength() : WrittenLength{word, 2};
    if (word == 0xFFFE || available < 6)
        return {};
    const std::uint32_t length = qFromLittleEndian<std::uint32_t>(at + 2);
    if (length < 0xFFFE || length == 0xFFFFFFFFu)
        return {};
    return {qint64(length), 6};
}

// Whether a face name of `units` UTF-16LE units at `raw` is kept whole by a font (at most
// LF_FACESIZE - 1 units) and written back whole (no unit zero: the writer stops there).
bool faceKeptWhole(const char* raw, qint64 units)
{
    if (units >= LF_FACESIZE)
        return false;
    for (qint64 at = 0; at < 2 * units; at += 2) {
        if (raw[at] == 0 && raw[at + 1] == 0)
            return false;
    }
    return true;
}

// Raised within the reader when a record cannot be read in one piece; it never leaves read().
// Only a damaged file raises it: every form a string may take is read in one piece.
struct RecordNotWhole
{
};

[[noreturn]] Q_NEVER_INLINE void recordNotWhole()
{
    throw RecordNotWhole();
}

// A string in another form than the usual one (a longer length, or the 8-bit form) is read by
// the archive's own reader; returns the position after it. A malformed or cut one ends the
// record.
template <typename Read>
Q_NEVER_INLINE const char* readOtherStringForm(const char* at, const char* end, Read read)
{
    ArchiveReader in(QByteArray::fromRawData(at, int(end - at)));
    bool whole = false;
    try {
        read(in);
        whole = true;
    } catch (const ArchiveError&) {
    }
    if (!whole)
        recordNotWhole();
    return at + in.position();
}

// Whether `text` is the `length` UTF-16LE units at `raw`. Texts of one length that differ
// mostly differ near their end (numbered files in a folder), so they are compared from the
// end, eight bytes at a time, inline (most texts are a few dozen bytes); what is left at the
// front is compared in one piece overlapping the part already compared.
bool sameUtf16Text(const QString& text, const char* raw, qint64 length)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (text.size() != length)
        return false;
    const char* units = reinterpret_cast<const char*>(text.constData());
    const std::size_t bytes = std::size_t(2 * length);
    if (bytes < 8) {
        for (std::size_t at = 0; at < bytes; at += 2) {
            if (std::memcmp(units + at, raw + at, 2) != 0)
                return false;
        }
        return true;
    }
    const auto differ = [units, raw](std::size_t at) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, units + at, 8);
        std::memcpy(&b, raw + at, 8);
        return a != b;
    };
    for (std::size_t end = bytes; end >= 8; end -= 8) {
        if (differ(end - 8))
            return false;
    }
    return !differ(0);
#else
    Q_UNUSED(text);
    Q_UNUSED(raw);
    Q_UNUSED(length);
    return false; // shared only where the stored units are the string's own
#endif
}

} // namespace

// Walks one record over the bytes from `at` to `end`: the visitor ProgramFileFields.h calls. A
// run is checked before its first field is read; a string checks its own length.
class ProgramFieldRunReader::Cursor
{
public:
    Cursor(const char* at, const char* end, const qint64* runs, const Strings& previous, Strings& read)
        : m_at(at), m_end(end), m_runs(runs), m_previous(previous), m_read(read)
    {
    }

    const char* at() const { return m_at; }

    void field(std::int32_t& value) { value = take<std::int32_t>(); }
    void field(std::uint32_t& value) { value = take<std::uint32_t>(); }
    void field(std::uint16_t& value) { value = take<std::uint16_t>(); }
    void field(std::uint8_t& value) { value = take<std::uint8_t>(); }

    void field(QString& value)
    {
        const QString* previous = m_previous[m_string];
        m_read[m_string] = &value;
        const qint64 length = ArchiveReader::shortUtf16Length(m_at, m_end - m_at);
        if (length < 0) {
            m_at = readOtherStringForm(m_at, m_end, [&value](ArchiveReader& in) { value = in.readString(); });
        } else {
            const char* raw = m_at + ArchiveReader::kShortUtf16Header;
            m_at = raw + 2 * length;
            if (previous && sameUtf16Text(*previous, raw, length))
                value = QString(*previous); // copied inline: the copy assignment is a library call
            else
                value = ArchiveReader::utf16Text(raw, std::size_t(length));
        }
        nextRun();
    }

    void face(LOGFONTW& font)
    {
        m_read[m_string] = nullptr;
        const qint64 length = ArchiveReader::shortUtf16Length(m_at, m_end - m_at);
        if (length < 0) {
            m_at = readOtherStringForm(
                m_at, m_end, [&font](ArchiveReader& in) { in.readString(font.lfFaceName, LF_FACESIZE); });
        } else {
            const char* raw = m_at + ArchiveReader::kShortUtf16Header;
            m_at = raw + 2 * length;
            ArchiveReader::utf16IntoFixed(raw, std::size_t(length), font.lfFaceName, LF_FACESIZE);
        }
        nextRun();
    }

private:
    template <typename T> T take()
    {
        T value;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return qFromLittleEndian(value);
    }

    void nextRun()
    {
        ++m_string;
        if (m_end - m_at < m_runs[m_string])
            recordNotWhole();
    }

    const char* m_at;
    const char* m_end;
    const qint64* m_runs;
    int m_string = 0;
    const Strings& m_previous;
    Strings& m_read;
};

ProgramFieldRunReader::ProgramFieldRunReader()
    : m_runs(itemRecordRuns().empty() ? nullptr : itemRecordRuns().data())
{
}

// Flattened, so that the cursor lives in registers through the whole record: with it in memory
// every one-byte field written would make the next field load its position again.
__attribute__((flatten)) bool ProgramFieldRunReader::read(ArchiveReader& in, PLAYITEMINFO& item)
{
    if (!m_runs || in.remaining() < m_runs[0])
        return false;
    Strings& previous = m_strings[std::size_t(m_previous)];
    Cursor cursor(in.current(), in.current() + in.remaining(), m_runs, previous,
                  m_strings[std::size_t(1 - m_previous)]);
    try {
        visitItemFields(cursor, item);
    } catch (const RecordNotWhole&) {
        previous.fill(nullptr);
        return false;
    }
    in.skip(cursor.at() - in.current());
    m_previous = 1 - m_previous;
    return true;
}

void ProgramFieldRunReader::readWhole(ArchiveReader& in, PLAYITEMINFO& item)
{
    if (!read(in, item)) {
        ProgramFieldReader fields(in);
        visitItemFields(fields, item);
    }
}

// Walks one record's fields over the bytes from `at` without reading them: the visitor
// ProgramFileFields.h calls. A fixed-size field only moves the position; a string checks that
// the bytes up to its header are there, which covers the fields before it. Once a check fails
// the position stays past the end, and every later check fails too.
class ProgramFieldRunReader::StoredCursor
{
public:
    StoredCursor(const char* at, qint64 available) : m_at(at), m_available(available) {}

    // The record's length, or -1.
    qint64 length() const { return m_position <= m_available ? m_position : -1; }

    template <typename T> void field(const T&) { m_position += qint64(sizeof(T)); }
    void field(const QString&) { string(false); }
    void face(const LOGFONTW&) { string(true); }

private:
    void string(bool face)
    {
        if (m_available - m_position < ArchiveReader::kShortUtf16Header)
            return refuse();
        const std::uint32_t header = qFromLittleEndian<std::uint32_t>(m_at + m_position);
        m_position += ArchiveReader::kShortUtf16Header;
        qint64 units = header >> 24;
        if ((header & 0xFFFFFF) != 0xFFFEFF)
            return refuse();
        if (units == 0xFF) {
            const WrittenLength longer = writtenLongLength(m_at + m_position, m_available - m_position);
            units = longer.units;
            m_position += longer.bytes;
            if (units < 0)
                return refuse();
        }
        if (m_available - m_position < 2 * units || (face && !faceKeptWhole(m_at + m_position, units)))
            return refuse();
        m_position += 2 * units;
    }

    void refuse() { m_position = m_available + 1; }

    const char* m_at;
    qint64 m_available;
    qint64 m_position = 0;
};

// Flattened, so that the walk is one run of code with the position in a register.
__attribute__((flatten)) qint64 ProgramFieldRunReader::storedLength(const char* at, qint64 available)
{
    // The fields are only walked over: the record visited is never touched.
    static const PLAYITEMINFO layout;
    StoredCursor cursor(at, available);
    visitItemFields(cursor, layout);
    return cursor.length();
}
