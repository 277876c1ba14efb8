#pragma once

#include "LightDatCodec.h"

#include <QString>

#include <vector>

// Light.dat on disk. Reading never changes the file; writing goes to a temporary file in
// the same folder that is renamed over the old one, so a failed write leaves the old
// file whole. Any thread, one caller per file at a time.
namespace LightDatFile {

enum class ReadState
{
    Missing, // no file, or it cannot be opened
    Empty,   // a file of 0 bytes
    Read,    // read whole
    Damaged, // read in part: `content.lights` holds the complete records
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
