#pragma once

#include "ArchiveWriter.h"
#include "LogFont.h"

#include <QString>

#include <algorithm>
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
    // The face array holds LF_FACESIZE - 1 units and its terminator; written from the array
    // itself, up to its first zero.
    void face(const LOGFONTW& font)
    {
        const char16_t* chars = font.lfFaceName;
        const char16_t* end = std::find(chars, chars + (LF_FACESIZE - 1), u'\0');
        m_out.writeString(chars, static_cast<int>(end - chars));
    }

private:
    ArchiveWriter& m_out;
};
