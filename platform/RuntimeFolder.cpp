#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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

    // In the user's own cache folder, where no other user can make it first (in the shared
    // temporary folder anybody could, and hold the program off).
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        if (error)
            *error = QStringLiteral("neither XDG_RUNTIME_DIR nor a home folder names a folder of this user");
        return QString();
    }
    QDir().mkpath(cache);
    const QString folder = cache + QStringLiteral("/led-display");
    const QByteArray native = QFile::encodeName(folder);
    // mkdir fails on an existing entry, whoever made it; the check below decides. One it made
    // is this user's alone whatever the file mode creation mask says.
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700);
    return isPrivateFolder(folder, error) ? folder : QString();
}
