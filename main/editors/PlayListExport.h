#pragma once

#include "CXmlDocument.h"

#include <QString>
#include <QStringList>

class CProgramData;

// What a play-list export takes from the program: the folder it writes to, the
// "PlayList.xml" that names a window's media in play order with the size of the first
// page, and the files to copy. Pure functions over the program; any thread.
namespace PlayListExport {

// The file written beside the copied media.
inline const char* const kFileName = "PlayList.xml";

// The folder of an export into `chosen`: "Movies" appended directly, without a separator
// (the folder /data/Export gives /data/ExportMovies, the root / gives /Movies).
QString exportFolder(const QString& chosen);

// The document of the window `window` of page `page`: the size of page 0, then one "file"
// per item in play order (duplicates included), numbered from 1 and named by the item's
// file name.
CXmlDocument playList(const CProgramData& program, int page, int window);

// The item paths of the window in play order, each path once (exact comparison).
QStringList filesToCopy(const CProgramData& program, int page, int window);

} // namespace PlayListExport
