#pragma once

#include <QString>

// Paths of the running program. Any thread.

// Full path of the running executable.
QString GetExecutablePath();
// The folder of the running executable with a trailing '/': every file of the program is
// found there. The root folder gives "/".
QString GetAppDirectory();
// The folder part of an executable path with a trailing '/' ("/corvane" gives "/").
QString AppDirectoryOf(const QString& executablePath);
// The file name and extension of `path` (either separator).
QString GetFileNameFromPath(const QString& path);
