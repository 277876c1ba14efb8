#pragma once

#include "PlayItemInfo.h"

#include <array>

class ArchiveReader;

// Reads item records (the fields ProgramFileFields.h visits) straight from a program file's
// bytes, checking the bytes left once for each run of fixed-size fields (the fields between
// two strings) rather than once a field: a program holds tens of thousands of records of some
// sixty fields each. A string equal to the same field of the record read before shares that
// record's text (programs repeat an item's texts from item to item). A record that is cut
// short or malformed is not read: read() returns false with the archive where it was, and the
// caller reads that record with ProgramFieldReader, which raises the archive's error at the
// field that fails. One reader reads the records of one program in order; the records it has
// read must stay where they are while it reads on. One thread.
class ProgramFieldRunReader
{
public:
    ProgramFieldRunReader();

    // Reads `item` from `in`: true with `in` past the record; false with `in` unmoved and
    // `item` partly filled.
    bool read(ArchiveReader& in, PLAYITEMINFO& item);
    // Reads `item` from `in` whatever its strings' forms; a record that is cut short or
    // malformed is read field by field, which raises the archive's error at the field that fails.
    void readWhole(ArchiveReader& in, PLAYITEMINFO& item);

    // Checks a record without reading it, for a reader that keeps the record's bytes and builds
    // it later (StoredItemRecord): the length of the record at `at` (`available` bytes from
    // there on) when it is whole and every string of it is in the form the writer writes
    // (UTF-16, its length in the shortest form; a face name of at most LF_FACESIZE - 1 units,
    // none of them zero), so that writing the record read from these bytes writes them again.
    // -1 for any other record, which may still be readable. Any thread.
    static qint64 storedLength(const char* at, qint64 available);

    // The most strings a record may hold for its runs to be checked this way.
    static constexpr int MaxStrings = 16;

private:
    using Strings = std::array<const QString*, MaxStrings>;
    class Cursor;
    class StoredCursor;

    // The fixed-size bytes before each string of a record and after its last; null when the
    // record holds more than MaxStrings strings (every record is then left to the caller).
    const qint64* m_runs;
    // The strings of the record read last and of the one being read, in the order they are
    // read (null where a record is not known); they change places after every record.
    std::array<Strings, 2> m_strings{};
    int m_previous = 0; // which of m_strings holds the record read last
};
