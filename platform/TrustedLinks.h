#pragma once

#include <QString>

#include <sys/types.h>
#include <unistd.h>

// Which symbolic links the programs follow when they save a file or read their settings: only
// those that the user they run as, or root, made. Anyone may plant a link where he may write;
// followed by a program run as root (or as another user), it would make that program rewrite
// or read a file of the link's choosing. The kernel's protected_symlinks rule guards sticky
// folders alone; this one holds in every folder. Any thread.
namespace TrustedLinks {

struct Target
{
    // The file to read or to replace: `path` itself, or where its trusted links lead.
    QString path;
    // True when `path` (as given, or a link reached through trusted ones) is a link that another
    // user made: it is not followed, `path` names that link itself.
    bool foreignLink = false;
    uid_t linkOwner = 0; // the foreign link's owner
};

// Follows the links at the last component of `path`, one at a time (at most 40), while each
// is owned by `user` or by root.
Target resolve(const QString& path, uid_t user = ::geteuid());

// "<link> is a link that user <uid> made; it is not followed".
QString describe(const Target& target);

} // namespace TrustedLinks
