#pragma once

#include "ArchiveFieldReader.h"
#include "LogFont.h"

// Reads the fields that ProgramFileFields.h visits from an archive, each in its width.
// A short or bad file raises the archive's error, as every read does.
class ProgramFieldReader : public ArchiveFieldReader
{
public:
    using ArchiveFieldReader::ArchiveFieldReader;
    using ArchiveFieldReader::field;

    // Read straight into the face array, as LogFont::setFace would keep it.
    void face(LOGFONTW& font) { in().readString(font.lfFaceName, LF_FACESIZE); }
};
