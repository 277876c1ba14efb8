#pragma once

#include <QString>

#include <optional>

// Which files a media-file window can play, and as what. GUI thread.
namespace MediaAcceptance {

// What a file is to a media-file window (an ItemFileType): an effect file by its ".eff"
// (within the effect file's bound); a picture, whatever its extension, when its content is
// one whose measure lets it be decoded; else, unless its extension names a picture, a medium
// the file player can render (Flash has no player here). Nothing for a file that is none of
// these, cannot be read, or is not a regular file (a FIFO or a device is never waited for).
std::optional<int> classify(const QString& path);

} // namespace MediaAcceptance
