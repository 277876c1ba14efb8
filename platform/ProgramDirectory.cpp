#include "ProgramDirectory.h"

#include <QFileInfo>

QString programDirectory()
{
    // The kernel's link to the running image, independent of how the program was started.
    static const QString folder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    return folder;
}
