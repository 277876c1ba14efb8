#pragma once

#include "ArchiveReader.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Reads the fields a file's field list visits from an archive, each in its width; the
// visitors of the file formats add what only their format has (a font's face name, counted
// lists). A short or bad file raises the archive's error, as every read does.
class ArchiveFieldReader
{
public:
    explicit ArchiveFieldReader(ArchiveReader& in) : m_in(in) {}

    void field(std::int32_t& value) { value = m_in.readInt32(); }
    void field(std::uint32_t& value) { value = m_in.readUInt32(); }
    void field(std::uint16_t& value) { value = m_in.readUInt16(); }
    void field(std::uint8_t& value) { value = m_in.readUInt8(); }
    void field(double& value) { value = m_in.readDouble(); }
    void field(float& value) { value = m_in.readFloat(); }
    void field(QString& value) { value = m_in.readString(); }
    template <std::size_t N> void field(std::int32_t (&values)[N])
    {
        for (std::int32_t& value : values)
            field(value);
    }
    // A string into a fixed array that it may fill whole, without a terminator; what does not
    // fit is dropped, the rest of the array is zero.
    template <std::size_t N> void field(char16_t (&units)[N])
    {
        const QString text = m_in.readString();
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        const std::size_t kept = std::min<std::size_t>(std::size_t(text.size()), N);
        std::fill(std::copy(chars, chars + kept, units), units + N, char16_t(0));
    }

protected:
    ArchiveReader& in() { return m_in; }

private:
    ArchiveReader& m_in;
};
