#pragma once

#include <QString>

#include <cstdint>

// The fonts and pictures that an item hands to the playback library inside its
// window-attribute record. Each function makes a new object and returns its handle; the
// receiver of the record owns it from then on. 0 means nothing was made. Any thread.
namespace ItemResources {

// The picture file at `path` drawn over opaque black (its transparent parts turn black);
// 0 when the file cannot be read as a picture.
std::uint32_t loadPictureOverBlack(const QString& path);
// A new bitmap of the source's size holding a copy of its pixels; 0 for a stale or
// empty source. The caller owns the copy; the source is untouched.
std::uint32_t CopyBitmap(std::uint32_t source);
// Deletes a font or bitmap made here that no receiver took.
void release(std::uint32_t object);

} // namespace ItemResources
