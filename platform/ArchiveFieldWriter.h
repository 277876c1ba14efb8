#pragma once

#include "ArchiveWriter.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Writes the fields a file's field list visits to an archive, each in its width; the
// visitors of the file formats add what only their format has (a font's face name, counted
// lists).
class ArchiveFieldWriter
{
public:
    explicit ArchiveFieldWriter(ArchiveWriter& out) : m_out(out) {}

    void field(std::int32_t value) { m_out.writeInt32(value); }
    void field(std::uint32_t value) { m_out.writeUInt32(value); }
    void field(std::uint16_t value) { m_out.writeUInt16(value); }
    void field(std::uint8_t value) { m_out.writeUInt8(value); }
    void field(double value) { m_out.writeDouble(value); }
    void field(float value) { m_out.writeFloat(value); }
    void field(const QString& value) { m_out.writeString(value); }
    template <std::size_t N> void field(const std::int32_t (&values)[N])
    {
        for (const std::int32_t value : values)
            field(value);
    }
    // A fixed array of text up to its first zero, or whole when it has none.
    template <std::size_t N> void field(const char16_t (&units)[N]) { text(units, N); }

protected:
    ArchiveWriter& out() { return m_out; }
    // At most `capacity` units of `units`, up to the first zero.
    void text(const char16_t* units, std::size_t capacity)
    {
        const char16_t* end = std::find(units, units + capacity, u'\0');
        m_out.writeString(units, static_cast<int>(end - units));
    }

private:
    ArchiveWriter& m_out;
};
