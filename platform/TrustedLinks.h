#pragma once

#include "UniqueFd.h"

#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Which symbolic links the programs follow when they save a file or read one: only those that
// the user they run as, or root, made (OwnerRule), wherever they stand on the path: at its last
// part or as one of its folders. Anyone may plant a link where he may write; followed by a
// program run as root (or as another user), it would make that program rewrite or read a file
// of the link's choosing. The kernel's protected_symlinks rule guards sticky folders alone, and
// only a path's last part; this one holds in every folder and for every part. Any thread.
namespace TrustedLinks {

struct Target
{
    // The file to read or to replace: where `path` leads, its trusted links followed, as an
    // absolute path that holds no link (but a foreign link at its end); when a part of it
    // cannot be looked at (missing, not a folder, not searchable), the rest follows unchanged,
    // for the caller's own open to fail on.
    QString path;
    // True when a link that another user made stands on the way: it is not followed, `path`
    // names that link itself.
    bool foreignLink = false;
    // True when that link stands for a folder on the way to the file rather than for the file
    // itself: the file is not reached at all (a save cannot replace the link by the file).
    bool folderLink = false;
    uid_t linkOwner = 0; // the foreign link's owner
    // The first part of the way that could not be looked at (missing, not a folder, not
    // searchable, a link that cannot be read, one link too many) and the kernel's reason for it
    // (an errno value); empty and 0 when the walk got to its end, or stopped at a foreign link or
    // where the visitor said so.
    QString unreached;
    int unreachedError = 0;

    // `path` split at its last '/', as the kernel splits it (no cleaning: "a/." is "." in "a").
    QString folder() const;
    QString name() const;
};

// Called with every entry the walk looks at (lstat): the root, each folder down to the file,
// each link, and the file. Returning false stops the walk there.
using Visitor = std::function<bool(const QString& path, const struct stat& info)>;

// Walks `path` part by part from the root (a relative one from the working folder) and follows
// each link on the way, at most 40, while it is owned by `user` or by root; a link's text is read
// whole however long (also /proc's links, which report no length). Each part is looked at by its
// path: the caller opens what it reaches without following a link (openFolder(), openIn()).
Target resolve(const QString& path, uid_t user = ::geteuid(), const Visitor& visit = {});

// What hold() reached, held.
struct Held
{
    Target target;
    // What the walk ended on, as it was looked at (the visitor saw `info` of this very
    // descriptor): an O_PATH descriptor that no later change of a name on the way can swap.
    // Invalid when the walk did not get to the end (a part it could not look at, a foreign link,
    // the visitor's stop).
    UniqueFd fd;
    struct stat info
    {
    };
};

// Walks as resolve() does, but looks each part up in the folder held since that folder was
// looked at, and holds what the path leads to: what the visitor saw is what is held, whatever a
// name on the way is changed to meanwhile, and a path of any length is looked at whole.
Held hold(const QString& path, uid_t user = ::geteuid(), const Visitor& visit = {});

// Opens the folder `folder`, a link-free path that resolve() gave, as an O_PATH descriptor for
// the *at calls, following no link: a part of it that became a link since it was resolved
// fails the open (errno ENOTDIR or ELOOP), so no one can swap a folder for a link between the
// check and the use. Invalid, with errno set, when it cannot be opened.
UniqueFd openFolder(const QString& folder);

// Opens `name`, one entry of the folder that `folder` (a descriptor openFolder() or openIn()
// gave) refers to, as openat() opens it: looked up in that folder whatever its path has become,
// `flags` and `mode` as open() takes them. Invalid, with errno set, when it cannot be opened.
UniqueFd openIn(int folder, const QByteArray& name, int flags, mode_t mode = 0);

// "<link> is a link that user <uid> made; it is not followed".
QString describe(const Target& target);

// "<part> does not exist", or "<part> cannot be looked at: <reason>", for a walk that did not get
// to its end; empty for one that did.
QString describeUnreached(const Target& target);

} // namespace TrustedLinks
