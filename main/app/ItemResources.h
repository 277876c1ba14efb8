#pragma once

#include <QString>

#include <cstdint>

// The fonts and pictures that an item hands to the playback library inside its
// window-attribute record. Each function makes a new object and returns its handle; the
// receiver of the record owns it from then on. 0 means nothing was made. Any thread.
namespace ItemResources {

// The fields of a stored font description, as plain values: the program model and the
// drawing layer each have their own record of this layout.
struct FontFields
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
};

std::uint32_t createFont(const FontFields& fields);
// The picture file at `path` drawn over opaque black (its transparent parts turn black);
// 0 when the file cannot be read as a picture.
std::uint32_t loadPictureOverBlack(const QString& path);
// A new bitmap of the source's size holding a copy of its pixels; 0 for a stale or
// empty source. The caller owns the copy; the source is untouched.
std::uint32_t CopyBitmap(std::uint32_t source);
// Deletes a font or bitmap made here that no receiver took.
void release(std::uint32_t object);

} // namespace ItemResources
