#include "AtomicFile.h"

#include "TrustedLinks.h"
#include "UniqueFd.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files are named ".<name>.saving-<random>" beside the file. The saving
// process holds an exclusive lock on its temporary file for the whole save, so a
// file of that name nobody holds was left by a killed save.
QString temporaryPrefix(const QString& fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".saving-");
}

QString describe(const char* step, const QString& path, int code)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(code)));
}

// Removes the temporary files of `prefix` in `folder` that no running save holds.
void removeLeftovers(int folder, const QByteArray& prefix)
{
    UniqueFd listing = TrustedLinks::openIn(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const opened = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (!opened)
        return;
    listing.release(); // the listing closes it from now on
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opened, ::closedir);
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (std::strncmp(entry->d_name, prefix.constData(), std::size_t(prefix.size())) == 0)
            names.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : names) {
        const UniqueFd fd =
            TrustedLinks::openIn(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // Unlinked while locked, so a save that creates it anew sees it gone (see create()).
        if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, name.constData(), 0);
    }
}

// Creates and locks a new temporary file in `folder`; none, with errno set, when that fails.
UniqueFd createTemporary(int folder, const QByteArray& prefix, mode_t mode, QByteArray* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        UniqueFd fd =
            TrustedLinks::openIn(folder, *name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (!fd.valid() && errno == EEXIST)
            continue;
        if (!fd.valid())
            return fd;
        struct stat info
        {
        };
        // Another save's clean-up may have taken the file between its creation and the lock.
        if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &info) == 0 && info.st_nlink > 0)
            return fd;
    }
    errno = EEXIST;
    return UniqueFd();
}

// Gives the new file `fd` what the regular file it replaces, `old`, may lend it without
// widening who may read the content: the writer's own file keeps the permissions its owner
// chose; another user's file lends no more than a new file would have had, and never its owner,
// so that a file planted at the name (another user's 0666 file, say) neither opens the content
// to others nor takes it from the writer, root included. The group's permissions go only to
// the old file's group. `narrowing` clears what the content's source denied its group and others.
void takeOver(int fd, const struct stat& old, mode_t narrowing)
{
    struct stat created
    {
    };
    if (::fstat(fd, &created) != 0)
        return; // the file keeps what its creation gave it
    const bool own = old.st_uid == ::geteuid();
    mode_t mode = (own ? old.st_mode & 07777 : old.st_mode & created.st_mode & 0777) & narrowing;
    if (old.st_gid != created.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        mode &= ~mode_t(070);
    ::fchmod(fd, mode);
}

int syncFolder(int folder)
{
    // Some file systems cannot sync a folder; they keep their entries anyway.
    if (::fsync(folder) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

int writeAll(int fd, const char* data, qint64 length)
{
    const char* next = data;
    qint64 left = length;
    while (left > 0) {
        const ssize_t done = ::write(fd, next, static_cast<size_t>(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            return EIO;
        next += done;
        left -= done;
    }
    return 0;
}

constexpr qint64 kCopyChunkBytes = 1024 * 1024;

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error, FileAccess access,
                         mode_t sourcePermissions)
{
    return writeFileAtomically(
        path, [&data](const ChunkSink& sink) { return sink(data.constData(), data.size()); }, error, access,
        sourcePermissions);
}

bool writeFileAtomically(const QString& path, const std::function<bool(const ChunkSink&)>& produce,
                         QString* error, FileAccess access, mode_t sourcePermissions)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A link that another user made is replaced by the file, never written through; one that
    // stands for a folder on the way leaves nothing the file could replace.
    const TrustedLinks::Target resolved = TrustedLinks::resolve(path);
    if (resolved.foreignLink && resolved.folderLink)
        return fail(QStringLiteral("%1 was not written: %2").arg(path, TrustedLinks::describe(resolved)));
    const QString target = resolved.path;
    const QString folderPath = resolved.folder();
    const QByteArray name = QFile::encodeName(resolved.name());
    // Every name is made, replaced and removed in the folder opened here, whatever is put on
    // the way to it meanwhile.
    const UniqueFd folderPlace = TrustedLinks::openFolder(folderPath);
    const UniqueFd folder =
        folderPlace.valid() ? TrustedLinks::openIn(folderPlace.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : UniqueFd();
    if (!folder.valid())
        return fail(describe("cannot create a temporary file in", folderPath, errno));
    const QByteArray prefix = QFile::encodeName(temporaryPrefix(resolved.name()));
    removeLeftovers(folder.get(), prefix);

    // What its group and others may not do with the file the content came from, they may not here.
    const mode_t narrowing = sourcePermissions | ~mode_t(077);
    QByteArray temporary;
    UniqueFd fd = createTemporary(folder.get(), prefix,
                                  (access == FileAccess::Private ? 0600 : 0666) & narrowing, &temporary);
    if (!fd.valid())
        return fail(describe("cannot create a temporary file in", folderPath, errno));
    const auto discard = [&](const QString& reason) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(reason);
    };
    // Only a regular file of one name lends anything; a FIFO, a device or a link at the name
    // lends nothing, nor does a file of more names: another user may have linked the writer's
    // own file there (the kernel lets him where he may write it), whose permissions were never
    // chosen for this content.
    struct stat existing
    {
    };
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode) && existing.st_nlink == 1)
        takeOver(fd.get(), existing, narrowing);
    int writeError = 0;
    const ChunkSink sink = [&](const char* bytes, qint64 length) {
        if (writeError == 0)
            writeError = writeAll(fd.get(), bytes, length);
        return writeError == 0;
    };
    const bool produced = produce(sink);
    if (writeError != 0)
        return discard(describe("cannot write", target, writeError));
    if (!produced)
        return discard(QStringLiteral("%1 was not written: its content could not be produced").arg(target));
    if (::fsync(fd.get()) != 0)
        return discard(describe("cannot sync", target, errno));
    // A second descriptor keeps the lock while the first one's close reports its errors.
    const UniqueFd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!lock.valid())
        return discard(describe("cannot keep the lock on", target, errno));
    if (const int code = fd.close())
        return discard(describe("cannot close", target, code));
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        return discard(describe("cannot replace", target, errno));
    if (const int code = syncFolder(folder.get()))
        return fail(describe("cannot sync the folder of", target, code));
    return true;
}

bool copyFileAtomically(const QString& from, const QString& to, qint64 maxBytes, QString* error,
                        RegularFile::Status* sourceStatus)
{
    const auto fail = [&](RegularFile::Status status, const QString& reason) {
        if (sourceStatus)
            *sourceStatus = status;
        if (error)
            *error = reason;
        return false;
    };
    // Piece by piece: a FIFO in its place would hold the program, a device would fill the disk.
    QFile source;
    const RegularFile::Result opened = RegularFile::open(from, maxBytes, source);
    if (!opened.ok())
        return fail(opened.status, opened.error);
    RegularFile::Status status = RegularFile::Status::Read;
    QString readError;
    const auto produce = [&](const ChunkSink& sink) {
        QByteArray chunk(int(kCopyChunkBytes), Qt::Uninitialized);
        qint64 copied = 0;
        for (;;) {
            const qint64 got = source.read(chunk.data(), chunk.size());
            if (got < 0) {
                status = RegularFile::Status::Failed;
                readError = QStringLiteral("%1 cannot be read: %2").arg(from, source.errorString());
                return false;
            }
            if (got == 0)
                return true;
            // A file that grows while it is copied is refused like one that was too large.
            copied += got;
            if (copied > maxBytes) {
                status = RegularFile::Status::TooLarge;
                readError = QStringLiteral("%1 is too large: over %2 bytes").arg(from).arg(maxBytes);
                return false;
            }
            if (!sink(chunk.constData(), got))
                return false;
        }
    };
    QString writeError;
    if (!writeFileAtomically(to, produce, &writeError, FileAccess::Shared, opened.permissions))
        return fail(status, readError.isEmpty() ? writeError : readError);
    if (sourceStatus)
        *sourceStatus = RegularFile::Status::Read;
    return true;
}

int syncFolder(const QString& folder)
{
    UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    if (const int code = syncFolder(fd.get()))
        return code;
    return fd.close();
}

QString keepUnreadableFile(const QString& path, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    // The file is moved within the folder a save of it would write in, reached as a save reaches
    // it: through no link that another user made, and held open so that nothing put on the way
    // meanwhile leads elsewhere.
    const TrustedLinks::Target resolved = TrustedLinks::resolve(path);
    if (resolved.foreignLink && resolved.folderLink)
        return fail(
            QStringLiteral("%1 was left where it is: %2").arg(path, TrustedLinks::describe(resolved)));
    const UniqueFd folderPlace = TrustedLinks::openFolder(resolved.folder());
    const UniqueFd folder =
        folderPlace.valid() ? TrustedLinks::openIn(folderPlace.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : UniqueFd();
    if (!folder.valid())
        return fail(describe("cannot keep", path, errno));
    const QString base = resolved.name() + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const auto taken = [&](const QString& name) {
        struct stat info
        {
        };
        return ::fstatat(folder.get(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    };
    QString aside = base;
    for (int n = 2; taken(aside) && n < 1000; ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // linkat() and unlinkat() instead of a rename: a name that appeared meanwhile is never replaced.
    const QByteArray from = QFile::encodeName(resolved.name());
    const QByteArray to = QFile::encodeName(aside);
    if (::linkat(folder.get(), from.constData(), folder.get(), to.constData(), 0) != 0) {
        // A file system without hard links: a plain rename, the free name just checked.
        const int code = errno;
        const bool noLinks = code == EPERM || code == EOPNOTSUPP || code == EMLINK;
        if (!noLinks || ::renameat(folder.get(), from.constData(), folder.get(), to.constData()) != 0)
            return fail(describe("cannot keep", path, noLinks ? errno : code));
    } else if (::unlinkat(folder.get(), from.constData(), 0) != 0) {
        const int code = errno;
        ::unlinkat(folder.get(), to.constData(), 0);
        return fail(describe("cannot move aside", path, code));
    }
    syncFolder(folder.get());
    const QString folderPath = resolved.folder();
    return (folderPath.endsWith(QLatin1Char('/')) ? folderPath : folderPath + QLatin1Char('/')) + aside;
}
