#pragma once

#include "UniqueFd.h"

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Whose links the programs follow and whose programs they start: only what no user but the one
// they run as, and root, can change. Anyone may plant a link or a script where he may write; a
// program run as the operator (or as root) that followed or started it would do what its maker
// chose. The one rule for links (TrustedLinks) and for programs started by path. Any thread.
namespace OwnerRule {

// True when what `owner` made is trusted by a program run as `user`: `user` himself, or root.
bool trusted(uid_t owner, uid_t user);

// Why a user other than `user` and root may change the entry at `path` that `info` (its status, a
// link's own) describes, naming it; empty when none may. An entry belongs to `user` or root and neither its
// group nor every user may write it; a folder that they may write is safe when its sticky bit is
// set (there only an entry's owner, the folder's and root may replace the entry). A link's own
// permissions mean nothing: only its maker counts.
QString othersMayChange(const QString& path, const struct stat& info, uid_t user);

// What a walk along a path under this rule found.
struct PathCheck
{
    // Why a user other than the one checked for and root may change what the path names or
    // where it leads: the first entry on the way that he may change, or a link he made; empty
    // when none may.
    QString changeable;
    // The part of the path that could not be looked at, and why; empty when it was looked at
    // whole. What cannot be looked at cannot be vouched for.
    QString unreachable;
    // What the path leads to, held as it was checked (an O_PATH descriptor), and its status;
    // valid only when both reasons above are empty.
    UniqueFd held;
    struct stat info
    {
    };

    bool passed() const { return changeable.isEmpty() && unreachable.isEmpty(); }
};

// Walks `path` as TrustedLinks follows it (a link another user made anywhere on the way is named
// as not followed) and checks the file, every folder from it up to the root and every link on
// the way, each as it was looked at: what passes is held.
PathCheck checkAlongPath(const QString& path, uid_t user = ::geteuid());

// Why a user other than `user` and root may change what `path` names, or where it leads, or
// why the path cannot be looked at whole, naming the part; empty when none may.
QString othersMayChangeAlongPath(const QString& path, uid_t user = ::geteuid());

} // namespace OwnerRule
