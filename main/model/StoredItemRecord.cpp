/*
 * Rebuilds an item by rereading its stored bytes with the program file's field reader.
 */
#include "StoredItemRecord.h"

#include "ArchiveReader.h"
#include "ProgramFieldRunReader.h"

bool StoredItemRecord::build(PLAYITEMINFO& item) const
{
    if (!*this)
        return false;
    ArchiveReader in(m_file);
    try {
        in.skip(m_offset);
        ProgramFieldRunReader().readWhole(in, item);
    } catch (const ArchiveError&) {
        return false;
    }
    // A read that stops short of the record's end, or runs past it into the next one, means these
    // bytes were not one record.
    return in.position() == qint64(m_offset) + m_length;
}
