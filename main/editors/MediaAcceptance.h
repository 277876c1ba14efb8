#pragma once

#include <QString>

#include <optional>

// Which files a media-file window can play, and as what. GUI thread.
namespace MediaAcceptance {

// What a file is to a media-file window (an ItemFileType): an effect file by its ".eff"; a
// picture when its extension names one and the picture reader reads it, or, whatever its
// extension, when the reader recognises its content; else a medium the file player can
// render (Flash has no player here). Nothing for a file that is none of these or cannot be
// read.
std::optional<int> classify(const QString& path);

} // namespace MediaAcceptance
