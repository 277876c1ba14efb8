#pragma once

#include "PlayItemInfo.h"

#include <QByteArray>

#include <utility>

// An item record as a program file stores it: the file's bytes, shared by every record read
// from them and held while any of them is, and where in them the record lies. The reader
// keeps a record so only when it is whole and every string of it is in the form the writer
// writes, so that writing these bytes as they are is writing the record built from them.
// An empty one holds nothing. Immutable; copies may be used on any thread.
class StoredItemRecord
{
public:
    StoredItemRecord() = default;
    // `length` bytes of `file` from `offset` on (within it).
    StoredItemRecord(QByteArray file, int offset, int length)
        : m_file(std::move(file)), m_offset(offset), m_length(length)
    {
    }

    explicit operator bool() const { return m_length > 0; }
    // The record's bytes.
    const char* data() const { return m_file.constData() + m_offset; }
    int size() const { return m_length; }
    int offset() const { return m_offset; }
    // The file's bytes that hold the record.
    const QByteArray& file() const { return m_file; }

    // Builds the record as the reader reads it from the file; false, with `item` partly
    // filled, when these bytes are not one whole record.
    bool build(PLAYITEMINFO& item) const;

private:
    QByteArray m_file;
    int m_offset = 0;
    int m_length = 0;
};
