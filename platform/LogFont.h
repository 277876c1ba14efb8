#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A font as the system's records describe it (92 bytes, the layout of the stored font
// records). height < 0 is the character height in pixels, height > 0 the cell height
// (character height plus internal leading), 0 a default size. weight 100..900 (0 = 400).
// Stored fields are written field by field by their owners, never by copying the struct.
struct LogFont
{
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char16_t faceName[32] = {};

    static constexpr std::uint8_t kGb2312CharSet = 134;
    static constexpr std::uint8_t kNonAntialiasedQuality = 3;

    QString face() const;
    // Keeps at most 31 characters and the terminator.
    void setFace(const QString& face);
};

using LOGFONTW = LogFont;

static_assert(sizeof(LogFont) == 92, "stored font records are 92 bytes");
static_assert(offsetof(LogFont, weight) == 16, "weight at 16");
static_assert(offsetof(LogFont, italic) == 20, "italic at 20");
static_assert(offsetof(LogFont, charSet) == 23, "charset at 23");
static_assert(offsetof(LogFont, pitchAndFamily) == 27, "pitch and family at 27");
static_assert(offsetof(LogFont, faceName) == 28, "face name at 28");
