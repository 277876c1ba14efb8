#pragma once

#include <QString>

// Which files a media-file window can play: what the media layer can open. GUI thread.
namespace MediaAcceptance {

// A readable file that is a picture the picture reader knows, an effect file, or a medium
// the file player can render (Flash has no player here).
bool canOpen(const QString& path);

} // namespace MediaAcceptance
