#pragma once

#include "ArchiveReader.h"
#include "LogFont.h"

#include <QString>

#include <cstdint>

// Reads the fields that ProgramFileFields.h visits from an archive, each in its width.
// A short or bad file raises the archive's error, as every read does.
class ProgramFieldReader
{
public:
    explicit ProgramFieldReader(ArchiveReader& in) : m_in(in) {}

    void field(std::int32_t& value) { value = m_in.readInt32(); }
    void field(std::uint32_t& value) { value = m_in.readUInt32(); }
    void field(std::uint16_t& value) { value = m_in.readUInt16(); }
    void field(std::uint8_t& value) { value = m_in.readUInt8(); }
    void field(QString& value) { value = m_in.readString(); }
    // Read straight into the face array, as LogFont::setFace would keep it.
    void face(LOGFONTW& font) { m_in.readString(font.lfFaceName, LF_FACESIZE); }

private:
    ArchiveReader& m_in;
};
