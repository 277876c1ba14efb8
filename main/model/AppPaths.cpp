#include "AppPaths.h"

#include <QFileInfo>

#include <algorithm>

QString GetExecutablePath()
{
    // The kernel's own link to the running image, valid without an application object.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetAppDirectory()
{
    return AppDirectoryOf(GetExecutablePath());
}

QString AppDirectoryOf(const QString& executablePath)
{
    QString folder = QFileInfo(executablePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString GetFileNameFromPath(const QString& path)
{
    const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}
