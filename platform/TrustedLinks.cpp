#include "TrustedLinks.h"

#include "OwnerRule.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrustedLinks {

namespace {

// The kernel's limit on links in one lookup.
constexpr int kMaxHops = 40;

const QString kRoot = QStringLiteral("/");

// The parts of `path`; a trailing '/' leaves "." as its last part, so that a file given as a
// folder stays refused as the kernel refuses it, and a link there counts as one on the way.
QStringList partsOf(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.endsWith(QLatin1Char('/')) && !parts.isEmpty())
        parts.append(QStringLiteral("."));
    return parts;
}

QString entryIn(const QString& folder, const QString& name)
{
    return folder == kRoot ? kRoot + name : folder + QLatin1Char('/') + name;
}

QString withRest(const QString& reached, const QStringList& rest)
{
    return rest.isEmpty() ? reached : entryIn(reached, rest.join(QLatin1Char('/')));
}

QString parentOf(const QString& folder)
{
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? kRoot : folder.left(slash);
}

// What the link at `link` holds; empty when it cannot be read or changed while it was read.
QString linkText(const QByteArray& link, const struct stat& info)
{
    QByteArray destination(int(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(link.constData(), destination.data(), std::size_t(destination.size()));
    if (length <= 0 || length >= destination.size())
        return QString();
    destination.resize(int(length));
    return QFile::decodeName(destination);
}

// Whether the system shows the process its own descriptors in /proc, as folders to look up in.
bool descriptorsInProc()
{
    static const bool shown = ::access("/proc/self/fd", X_OK) == 0;
    return shown;
}

} // namespace

QString Target::folder() const
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? kRoot : path.left(slash);
}

QString Target::name() const
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.isEmpty() ? QStringLiteral(".") : last;
}

Target resolve(const QString& path, uid_t user, const Visitor& visit)
{
    Target target;
    target.path = path;
    QStringList left = partsOf(path);
    if (!QDir::isAbsolutePath(path)) {
        const QString working = QDir::currentPath(); // the kernel's name for it, free of links
        if (path.isEmpty() || working.isEmpty())
            return target;
        left = partsOf(working) + left;
    }
    QString reached = kRoot; // a folder reached through no link but trusted ones
    const auto looked = [&](const QString& entry, struct stat& info) {
        return ::lstat(QFile::encodeName(entry).constData(), &info) == 0 && (!visit || visit(entry, info));
    };
    struct stat info
    {
    };
    if (!looked(reached, info))
        return target;
    int hops = 0;
    while (!left.isEmpty()) {
        const QString part = left.takeFirst();
        if (part == QLatin1String(".."))
            reached = parentOf(reached);
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        const QString next = entryIn(reached, part);
        // What cannot be looked at is left for the open to fail on, with the kernel's reason.
        if (!looked(next, info)) {
            target.path = withRest(next, left);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISDIR(info.st_mode) && !left.isEmpty()) {
                target.path = withRest(next, left);
                return target;
            }
            reached = next;
            continue;
        }
        if (!OwnerRule::trusted(info.st_uid, user)) {
            target.path = next;
            target.foreignLink = true;
            target.folderLink = !left.isEmpty();
            target.linkOwner = info.st_uid;
            return target;
        }
        // A link that cannot be read, or one too many, is left as it is: not followed.
        const QString destination = linkText(QFile::encodeName(next), info);
        if (destination.isEmpty() || ++hops > kMaxHops) {
            target.path = withRest(next, left);
            return target;
        }
        left = partsOf(destination) + left;
        if (QDir::isAbsolutePath(destination)) {
            reached = kRoot;
            if (!looked(reached, info)) {
                target.path = withRest(reached, left);
                return target;
            }
        }
    }
    target.path = reached;
    return target;
}

UniqueFd openFolder(const QString& folder)
{
    UniqueFd fd(::open(QDir::isAbsolutePath(folder) ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!fd.valid())
            break;
        fd = openIn(fd.get(), QFile::encodeName(part), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

UniqueFd openIn(int folder, const QByteArray& name, int flags, mode_t mode)
{
    // open() on the folder descriptor's entry in /proc looks `name` up exactly as openat() does
    // (the entry leads to the folder itself), and every descriptor the programs hold is then made
    // by a call that tools following descriptors through their life see: the thread sanitizer
    // follows open() but not openat(), and would take a descriptor number that another thread
    // used before for the same descriptor, reporting its close as a race.
    if (!descriptorsInProc())
        return UniqueFd(::openat(folder, name.constData(), flags, mode));
    const QByteArray entry = "/proc/self/fd/" + QByteArray::number(folder) + '/' + name;
    return UniqueFd(::open(entry.constData(), flags, mode));
}

QString describe(const Target& target)
{
    return QStringLiteral("%1 is a link that user %2 made; it is not followed")
        .arg(target.path)
        .arg(target.linkOwner);
}

} // namespace TrustedLinks
