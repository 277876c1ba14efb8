#pragma once

#include "ArchiveFieldWriter.h"
#include "LogFont.h"

// Writes the fields that ProgramFileFields.h visits to an archive, each in its width.
class ProgramFieldWriter : public ArchiveFieldWriter
{
public:
    using ArchiveFieldWriter::ArchiveFieldWriter;
    using ArchiveFieldWriter::field;

    // The face array holds LF_FACESIZE - 1 units and its terminator; written from the array
    // itself, up to its first zero.
    void face(const LOGFONTW& font) { text(font.lfFaceName, LF_FACESIZE - 1); }
};
