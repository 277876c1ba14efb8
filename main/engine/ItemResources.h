#pragma once

#include "PictureCache.h"

#include <QString>

#include <cstdint>

// The fonts and pictures that an item hands to the playback library inside its
// window-attribute record. Each function makes a new object and returns its handle; the
// receiver of the record owns it from then on. 0 means nothing was made. Any thread.
namespace ItemResources {

// The picture file at `path` drawn over opaque black (its transparent parts turn black),
// measured before it is decoded (platform/PictureFile.h): one copy a file, shared by every
// window that plays it or shows it as a page's background (playedPictures()).
PictureCache::Picture pictureOverBlack(const QString& path);
// The same as a bitmap for a playback window, which shares the decoded copy as long as it
// keeps the bitmap; 0 when the file cannot be read as a picture or is refused as too large.
// `note`, when given, says why there is no picture, or that the picture was decoded at a
// smaller size; it is left empty otherwise.
std::uint32_t loadPictureOverBlack(const QString& path, QString* note = nullptr);
// A bitmap for a playback window or an item that shares `picture`'s memory and keeps it held
// while the bitmap lives; 0 without a picture.
std::uint32_t bitmapSharing(const PictureCache::Picture& picture);
// The pictures the windows play, decoded over black, and the tables' pictures.
PictureCache& playedPictures();
// Deletes a font or bitmap made here that no receiver took.
void release(std::uint32_t object);

} // namespace ItemResources
