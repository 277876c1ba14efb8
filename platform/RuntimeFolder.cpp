#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool isPrivateFolder(const QString& folder, QString* error)
{
    struct stat info
    {
    };
    QString problem;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        problem = QStringLiteral("does not exist");
    else if (!S_ISDIR(info.st_mode))
        problem = QStringLiteral("is not a folder");
    else if (info.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user");
    else if ((info.st_mode & 077) != 0)
        problem = QStringLiteral("may be entered by other users");
    if (problem.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("%1 %2").arg(folder, problem);
    return false;
}

QString privateRuntimeFolder(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return isPrivateFolder(runtime, error) ? runtime : QString();

    const QString folder = QDir::tempPath() + QStringLiteral("/led-display-%1").arg(::geteuid());
    // mkdir fails on an existing entry, whoever made it; the check below decides.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder, error) ? folder : QString();
}
