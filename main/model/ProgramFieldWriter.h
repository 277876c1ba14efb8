#pragma once

#include "ArchiveWriter.h"
#include "LogFont.h"

#include <QString>

#include <cstdint>

// Writes the fields that ProgramFileFields.h visits to an archive, each in its width.
class ProgramFieldWriter
{
public:
    explicit ProgramFieldWriter(ArchiveWriter& out) : m_out(out) {}

    void field(std::int32_t value) { m_out.writeInt32(value); }
    void field(std::uint32_t value) { m_out.writeUInt32(value); }
    void field(std::uint16_t value) { m_out.writeUInt16(value); }
    void field(std::uint8_t value) { m_out.writeUInt8(value); }
    void field(const QString& value) { m_out.writeString(value); }
    // The face array holds LF_FACESIZE - 1 units and its terminator.
    void face(const LOGFONTW& font) { m_out.writeString(font.face().left(LF_FACESIZE - 1)); }

private:
    ArchiveWriter& m_out;
};
