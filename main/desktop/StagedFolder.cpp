#include "StagedFolder.h"

#include "AtomicFile.h"
#include "TrustedLinks.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool lstatOf(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isFolder(const QString& path)
{
    struct stat info
    {
    };
    return lstatOf(path, info) && S_ISDIR(info.st_mode);
}

// Removes what stands at `path`, a folder with all it holds; a link is removed, never
// followed.
void removeTree(const QString& path)
{
    struct stat info
    {
    };
    if (!lstatOf(path, info))
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

bool rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Makes a folder with the permissions of the one it stands for, when there is one (the umask
// narrowed what mkdir() gave), else with those the umask allows.
bool makeFolder(const QString& path, const struct stat* like, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    const mode_t permissions = like ? like->st_mode & 07777 : 0777;
    if (::mkdir(native.constData(), permissions) != 0 ||
        (like && ::chmod(native.constData(), permissions) != 0))
        return fail(error, QStringLiteral("%1 cannot be made: %2").arg(path, systemError(errno)));
    return true;
}

bool carryOverEntry(const QFileInfo& entry, const QString& to, QString* error);

// Carries the entries of `from` for which `keep` (when given) is true over into `to`: a file
// of any kind as a second name of the same file, else (a file system without hard links, a
// file of another user's) as a copy; a sub-folder made anew with everything it holds.
bool carryOver(const QString& from, const QString& to, const std::function<bool(const QFileInfo&)>* keep,
               QString* error)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (keep && !(*keep)(entry))
            continue;
        if (!carryOverEntry(entry, to + QLatin1Char('/') + entry.fileName(), error))
            return false;
    }
    return true;
}

bool carryOverEntry(const QFileInfo& entry, const QString& to, QString* error)
{
    const QString from = entry.absoluteFilePath();
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info
    {
    };
    if (::lstat(source.constData(), &info) != 0)
        return fail(error, QStringLiteral("%1 cannot be kept: %2").arg(from, systemError(errno)));
    if (S_ISDIR(info.st_mode)) {
        if (!makeFolder(to, &info, error) || !carryOver(from, to, nullptr, error))
            return false;
        if (const int code = syncFolder(to))
            return fail(error, QStringLiteral("%1 cannot be synced: %2").arg(to, systemError(code)));
        return true;
    }
    // linkat() without AT_SYMLINK_FOLLOW links a link itself.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) == 0)
        return true;
    const int linkError = errno;
    if (S_ISLNK(info.st_mode)) {
        QByteArray destination(int(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length =
            ::readlink(source.constData(), destination.data(), std::size_t(destination.size()));
        if (length > 0 && length < destination.size()) {
            destination.resize(int(length));
            if (::symlink(destination.constData(), target.constData()) == 0)
                return true;
        }
        return fail(error, QStringLiteral("%1 cannot be kept: %2").arg(from, systemError(errno)));
    }
    if (S_ISREG(info.st_mode))
        return copyFileAtomically(from, to, std::numeric_limits<qint64>::max(), error);
    return fail(error, QStringLiteral("%1 cannot be kept: %2").arg(from, systemError(linkError)));
}

struct Names
{
    QString target;
    QString staging;
    QString aside;
    // Why the folder is not reached (another user's link stands for a folder on the way); empty
    // when it is.
    QString refusal;
};

Names namesOf(const QString& folder)
{
    const TrustedLinks::Target resolved = TrustedLinks::resolve(folder);
    const QFileInfo target(resolved.path);
    const QString parent = target.absolutePath() + QStringLiteral("/.");
    return {target.absoluteFilePath(), parent + target.fileName() + QStringLiteral(".saving"),
            parent + target.fileName() + QStringLiteral(".replaced"),
            resolved.folderLink ? TrustedLinks::describe(resolved) : QString()};
}

} // namespace

StagedFolder::StagedFolder(const QString& folder)
{
    const Names names = namesOf(folder);
    m_target = names.target;
    m_staging = names.staging;
    m_aside = names.aside;
    m_refusal = names.refusal;
}

StagedFolder::~StagedFolder()
{
    if (m_begun && !m_committed)
        removeTree(m_staging);
}

void StagedFolder::recover(const QString& folder)
{
    const Names names = namesOf(folder);
    struct stat info
    {
    };
    if (!names.refusal.isEmpty() || lstatOf(names.target, info) || errno != ENOENT || !isFolder(names.aside))
        return;
    if (rename(names.aside, names.target))
        syncFolder(QFileInfo(names.target).absolutePath());
}

bool StagedFolder::begin(const std::function<bool(const QFileInfo&)>& keep, QString* error)
{
    if (!m_refusal.isEmpty())
        return fail(error, m_refusal);
    recover(m_target);
    // What a replacement cut short left: a new folder not yet in place, an old one not yet gone.
    removeTree(m_staging);
    struct stat old
    {
    };
    const bool exists = lstatOf(m_target, old);
    if (exists)
        removeTree(m_aside);
    // A link is here only when another user made it: it is replaced, and nothing read through it.
    const bool oldFolder = exists && S_ISDIR(old.st_mode);
    if (exists && !oldFolder && !S_ISLNK(old.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder").arg(m_target));
    if (!makeFolder(m_staging, oldFolder ? &old : nullptr, error))
        return false;
    m_begun = true;
    return !oldFolder || carryOver(m_target, m_staging, &keep, error);
}

bool StagedFolder::commit(QString* error)
{
    if (const int code = syncFolder(m_staging))
        return fail(error, QStringLiteral("%1 cannot be synced: %2").arg(m_staging, systemError(code)));
    struct stat old
    {
    };
    const bool exists = lstatOf(m_target, old);
    if (exists && !rename(m_target, m_aside))
        return fail(error, QStringLiteral("%1 cannot be moved aside: %2").arg(m_target, systemError(errno)));
    if (!rename(m_staging, m_target)) {
        const int code = errno;
        if (exists)
            rename(m_aside, m_target);
        return fail(error, QStringLiteral("%1 cannot be put in place: %2").arg(m_target, systemError(code)));
    }
    m_committed = true;
    const int code = syncFolder(QFileInfo(m_target).absolutePath());
    removeTree(m_aside);
    if (code != 0)
        return fail(error,
                    QStringLiteral("the folder of %1 cannot be synced: %2").arg(m_target, systemError(code)));
    return true;
}
