#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A font as the system's records describe it (92 bytes, the layout of the stored font
// records). height < 0 is the character height in pixels, height > 0 the cell height
// (character height plus internal leading), 0 a default size. weight 100..900 (0 = 400).
// Stored fields are written field by field by their owners, never by copying the struct.
constexpr int LF_FACESIZE = 32;

struct LogFont
{
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};

    static constexpr std::uint8_t kGb2312CharSet = 134;
    static constexpr std::uint8_t kNonAntialiasedQuality = 3;

    QString face() const;
    // Keeps at most 31 characters and the terminator.
    void setFace(const QString& face);
};

using LOGFONTW = LogFont;

bool operator==(const LogFont& a, const LogFont& b);
inline bool operator!=(const LogFont& a, const LogFont& b)
{
    return !(a == b);
}

static_assert(sizeof(LogFont) == 92, "stored font records are 92 bytes");
static_assert(offsetof(LogFont, lfWeight) == 16, "weight at 16");
static_assert(offsetof(LogFont, lfItalic) == 20, "italic at 20");
static_assert(offsetof(LogFont, lfCharSet) == 23, "charset at 23");
static_assert(offsetof(LogFont, lfPitchAndFamily) == 27, "pitch and family at 27");
static_assert(offsetof(LogFont, lfFaceName) == 28, "face name at 28");
