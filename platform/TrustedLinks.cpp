#include "TrustedLinks.h"

#include "OwnerRule.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

// Link texts longer than this are not followed: the kernel's own limit is a page.
constexpr std::size_t kMaxLinkText = 64 * 1024;

// Reads the text of the link at `link` in `folder` (readlinkat's arguments), whole: the size a link
// reports is not always its text's (0 for /proc's). 0, or the reason it cannot be read.
int readLinkText(int folder, const char* link, const struct stat& info, QString& text)
{
    std::size_t size = std::max<std::size_t>(std::size_t(std::max<off_t>(info.st_size, 0)) + 1, 256);
    for (; size <= kMaxLinkText; size *= 2) {
        std::vector<char> destination(size);
        const ssize_t length = ::readlinkat(folder, link, destination.data(), size);
        if (length < 0)
            return errno;
        if (std::size_t(length) < size) {
            text = QFile::decodeName(QByteArray(destination.data(), int(length)));
            return text.isEmpty() ? ENOENT : 0;
        }
    }
    return ENAMETOOLONG;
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

namespace {

// Looks at a walk's entries by their paths, as lstat() does, for callers that open what the walk
// reached themselves without following a link: a walk as cheap as looking at each part once.
class PathLooker
{
public:
    // Looks at `entry`, the entry `name` of the folder reached (the root for an empty name):
    // 0, or why it cannot be looked at.
    int look(const QString& entry, const QString&, struct stat& info)
    {
        m_entry = QFile::encodeName(entry);
        return ::lstat(m_entry.constData(), &info) == 0 ? 0 : errno;
    }
    int lookUp(const QString& parent, struct stat& info) { return look(parent, QString(), info); }
    int readLink(const struct stat& info, QString& text)
    {
        return readLinkText(AT_FDCWD, m_entry.constData(), info, text);
    }
    // The entry looked at last is the folder reached now.
    void enter() {}
    UniqueFd take() { return UniqueFd(); }

private:
    QByteArray m_entry;
};

// Looks at a walk's entries through descriptors: each part is opened, without following it, in
// the folder held since it was looked at, and what was looked at is what is held. Sees paths of
// any depth whole.
class DescriptorLooker
{
public:
    int look(const QString&, const QString& name, struct stat& info)
    {
        m_entry = name.isEmpty()
                      ? UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC))
                      : openIn(m_at.get(), QFile::encodeName(name), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        return lookedAt(info);
    }
    // The folder above the one held, whatever its name has become.
    int lookUp(const QString&, struct stat& info)
    {
        m_entry = openIn(m_at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        return lookedAt(info);
    }
    int readLink(const struct stat& info, QString& text)
    {
        return readLinkText(m_entry.get(), "", info, text);
    }
    void enter() { m_at = std::move(m_entry); }
    UniqueFd take() { return std::move(m_at); }

private:
    int lookedAt(struct stat& info) const
    {
        return m_entry.valid() && ::fstat(m_entry.get(), &info) == 0 ? 0 : errno;
    }

    UniqueFd m_at; // the folder reached
    UniqueFd m_entry;
};

template <typename Looker> Held walk(const QString& path, uid_t user, const Visitor& visit, Looker& looker)
{
    Held held;
    Target& target = held.target;
    target.path = path;
    QStringList left = partsOf(path);
    if (!QDir::isAbsolutePath(path)) {
        const QString working = QDir::currentPath(); // the kernel's name for it, free of links
        if (path.isEmpty() || working.isEmpty()) {
            target.unreached = path;
            target.unreachedError = ENOENT;
            return held;
        }
        left = partsOf(working) + left;
    }
    QString reached = kRoot; // a folder reached through no link but trusted ones
    struct stat info
    {
    };
    // The walk ends at `entry`, with what is left of the path after it for the caller's own open
    // to fail on; `error` says why it could not be looked at, 0 when it was.
    const auto endAt = [&](const QString& entry, int error) {
        target.path = withRest(entry, left);
        if (error != 0) {
            target.unreached = entry;
            target.unreachedError = error;
        }
        return false;
    };
    // Whether the entry `entry` was looked at, `error` the looker's answer, and the visitor lets
    // the walk go on.
    const auto looked = [&](const QString& entry, int error) {
        if (error != 0)
            return endAt(entry, error);
        return !visit || visit(entry, info) || endAt(entry, 0);
    };
    const auto enter = [&](const QString& entry) {
        reached = entry;
        looker.enter();
        held.info = info;
    };
    const auto fromRoot = [&] {
        if (!looked(kRoot, looker.look(kRoot, QString(), info)))
            return false;
        enter(kRoot);
        return true;
    };
    if (!fromRoot())
        return held;
    int hops = 0;
    while (!left.isEmpty()) {
        const QString part = left.takeFirst();
        if (part == QLatin1String(".") || (part == QLatin1String("..") && reached == kRoot))
            continue;
        if (part == QLatin1String("..")) {
            if (!looked(parentOf(reached), looker.lookUp(parentOf(reached), info)))
                return held;
            enter(parentOf(reached));
            continue;
        }
        const QString next = entryIn(reached, part);
        if (!looked(next, looker.look(next, part, info)))
            return held;
        if (!S_ISLNK(info.st_mode)) {
            // The kernel says so of the part after it.
            if (!S_ISDIR(info.st_mode) && !left.isEmpty()) {
                endAt(next, 0);
                target.unreached = entryIn(next, left.first());
                target.unreachedError = ENOTDIR;
                return held;
            }
            enter(next);
            continue;
        }
        if (!OwnerRule::trusted(info.st_uid, user)) {
            target.path = next;
            target.foreignLink = true;
            target.folderLink = !left.isEmpty();
            target.linkOwner = info.st_uid;
            return held;
        }
        // A link that cannot be read, or one too many, is left as it is: not followed.
        QString destination;
        const int error = ++hops > kMaxHops ? ELOOP : looker.readLink(info, destination);
        if (error != 0) {
            endAt(next, error);
            return held;
        }
        left = partsOf(destination) + left;
        if (QDir::isAbsolutePath(destination) && !fromRoot())
            return held;
    }
    target.path = reached;
    held.fd = looker.take();
    return held;
}

} // namespace

Target resolve(const QString& path, uid_t user, const Visitor& visit)
{
    PathLooker looker;
    return walk(path, user, visit, looker).target;
}

Held hold(const QString& path, uid_t user, const Visitor& visit)
{
    DescriptorLooker looker;
    return walk(path, user, visit, looker);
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

QString describeUnreached(const Target& target)
{
    if (target.unreachedError == 0)
        return QString();
    if (target.unreachedError == ENOENT)
        return QStringLiteral("%1 does not exist").arg(target.unreached);
    return QStringLiteral("%1 cannot be looked at: %2")
        .arg(target.unreached, QString::fromLocal8Bit(std::strerror(target.unreachedError)));
}

} // namespace TrustedLinks
