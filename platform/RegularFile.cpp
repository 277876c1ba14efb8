#include "RegularFile.h"

#include "TrustedLinks.h"
#include "UniqueFd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Result failure(Status status, QString error)
{
    Result result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString kind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

// Opens without blocking (a FIFO's open waits for a writer) and checks what was opened.
// Links are followed only while the user the program runs as, or root, made them, wherever
// they stand on the path: a link that another user put in a folder he may write would make the
// program take a file of the link's choosing (one of the operator's that the other user may not
// read, say) for its own, and save it again where he can read it. The file the links lead to
// is opened through its folder, which is opened without following a link put there since.
Result openChecked(const QString& path, qint64 maxBytes, UniqueFd& fd, qint64* sizeOut)
{
    const TrustedLinks::Target target = TrustedLinks::resolve(path);
    if (target.foreignLink)
        return failure(Status::Failed, TrustedLinks::describe(target));
    const UniqueFd folder = TrustedLinks::openFolder(target.folder());
    if (folder.valid())
        fd = TrustedLinks::openIn(folder.get(), QFile::encodeName(target.name()),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (!fd.valid()) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return failure(Status::Missing, QStringLiteral("%1 does not exist").arg(path));
        if (code == ELOOP)
            return failure(Status::Failed,
                           QStringLiteral("%1 is a link, which is not followed").arg(target.path));
        return failure(Status::Failed,
                       QStringLiteral("%1 cannot be opened: %2").arg(path, systemError(code)));
    }
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return failure(Status::Failed, QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno)));
    if (!S_ISREG(info.st_mode))
        return failure(Status::NotRegular,
                       QStringLiteral("%1 is not a regular file (it is %2)").arg(path, kind(info.st_mode)));
    if (info.st_size > maxBytes)
        return failure(Status::TooLarge, QStringLiteral("%1 is too large: %2 bytes, at most %3")
                                             .arg(path)
                                             .arg(qint64(info.st_size))
                                             .arg(maxBytes));
    *sizeOut = info.st_size;
    Result result;
    result.status = Status::Read;
    result.permissions = info.st_mode & 07777;
    return result;
}

} // namespace

Result check(const QString& path, qint64 maxBytes)
{
    UniqueFd fd;
    qint64 size = 0;
    return openChecked(path, maxBytes, fd, &size);
}

Result open(const QString& path, qint64 maxBytes, QFile& file)
{
    UniqueFd fd;
    qint64 size = 0;
    Result result = openChecked(path, maxBytes, fd, &size);
    if (!result.ok())
        return result;
    file.close();
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return failure(Status::Failed, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    fd.release(); // the file closes it from now on
    return result;
}

Result read(const QString& path, qint64 maxBytes)
{
    UniqueFd owner;
    qint64 size = 0;
    Result result = openChecked(path, maxBytes, owner, &size);
    if (!result.ok())
        return result;
    // Read to the end rather than to the size seen, but never past the bound: a file that
    // grows while it is read is refused like one that was too large.
    QByteArray bytes;
    bytes.resize(int(std::min<qint64>(size, maxBytes) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return failure(Status::TooLarge,
                               QStringLiteral("%1 is too large: over %2 bytes").arg(path).arg(maxBytes));
            bytes.resize(int(std::min<qint64>(maxBytes + 1, filled * 2 + 4096)));
        }
        const ssize_t got = ::read(owner.get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(Status::Failed,
                           QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno)));
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return failure(Status::TooLarge,
                       QStringLiteral("%1 is too large: over %2 bytes").arg(path).arg(maxBytes));
    bytes.resize(int(filled));
    result.bytes = std::move(bytes);
    return result;
}

} // namespace RegularFile
