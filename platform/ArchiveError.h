#pragma once

#include <QString>

#include <stdexcept>

// The one error an archive reader raises: the bytes ended before a field did, or
// a field holds something no writer produces. It is internal to the loader that
// reads the archive: the loader catches it and takes its own failure path; it
// never leaves the library that threw it.
class ArchiveError : public std::runtime_error
{
public:
    enum class Kind
    {
        EndOfData, // a field or a counted block runs past the last byte
        BadFormat, // a length or count form that no writer produces
    };

    ArchiveError(Kind kind, qint64 offset, const QString& what);

    Kind kind() const { return m_kind; }
    // Byte offset of the field that could not be read.
    qint64 offset() const { return m_offset; }

private:
    Kind m_kind;
    qint64 m_offset;
};
