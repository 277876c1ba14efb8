/*
 * Finds the program's paths: the executable comes from the kernel's link, and each folder gets a
 * single trailing '/'.
 */
#include "AppPaths.h"

#include "ProgramDirectory.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString withTrailingSeparator(QString folder)
{
    // A folder already ending in '/' (the root) is kept as it is, so "/" does not become "//".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString GetExecutablePath()
{
    // The kernel's own link to the running image, valid without an application object.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetAppDirectory()
{
    return withTrailingSeparator(programDirectory());
}

QString AppDirectoryOf(const QString& executablePath)
{
    return withTrailingSeparator(QFileInfo(executablePath).absolutePath());
}

QString GetFileNameFromPath(const QString& path)
{
    // The later separator of either kind wins. With none, -1 + 1 gives mid(0), the whole path;
    // "a\\b/c.cfg" gives "c.cfg".
    const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}
