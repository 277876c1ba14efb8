#pragma once

#include "LightDatCodec.h"

#include <QString>

#include <vector>

// Light.dat on disk. Reading never changes the file; writing goes to a temporary file in
// the same folder that is renamed over the old one, so a failed write leaves the old
// file whole. Any thread, one caller per file at a time.
namespace LightDatFile {

// A lamp library holds at most some thousand types of a few hundred bytes each.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

enum class ReadState
{
    Missing,    // no file
    Empty,      // a file of 0 bytes
    Read,       // read whole
    Damaged,    // read in part: `content.lights` holds the complete records, `content.error`
                // says why not all
    Unreadable, // there, but cannot be opened, is not a regular file or is larger than
                // MaxFileBytes: no records, `content.error` says why
};

struct ReadResult
{
    ReadState state = ReadState::Missing;
    LightDatCodec::DecodeResult content;
};

ReadResult read(const QString& path);

// Returns an empty string on success, else why the file could not be written.
QString write(const QString& path, const std::vector<LightInfo>& lights);

} // namespace LightDatFile
