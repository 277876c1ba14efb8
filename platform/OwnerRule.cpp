/*
 * Applies the ownership rule to single entries and to whole paths: othersMayChange judges one
 * entry's status, checkAlongPath passes it to TrustedLinks::hold as the check for each entry
 * walked, and othersMayChangeAlongPath reduces the result to one reason.
 */
#include "OwnerRule.h"

#include "TrustedLinks.h"

#include <utility>

namespace OwnerRule {

bool trusted(uid_t owner, uid_t user)
{
    return owner == user || owner == 0;
}

QString othersMayChange(const QString& path, const struct stat& info, uid_t user)
{
    if (S_ISLNK(info.st_mode)) {
        if (trusted(info.st_uid, user))
            return QString();
        return QStringLiteral("%1 is a link that user %2 made").arg(path).arg(info.st_uid);
    }
    if (!trusted(info.st_uid, user))
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(info.st_uid);
    // In a sticky folder others may add entries but not replace one of a trusted owner's.
    if (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX))
        return QString();
    // Every-user write is tested before group write, so mode 0777 is reported as changeable by
    // every user.
    if (info.st_mode & S_IWOTH)
        return QStringLiteral("%1 may be changed by every user").arg(path);
    if (info.st_mode & S_IWGRP)
        return QStringLiteral("%1 may be changed by its group (%2)").arg(path).arg(info.st_gid);
    return QString();
}

PathCheck checkAlongPath(const QString& path, uid_t user)
{
    PathCheck check;
    TrustedLinks::Held walked =
        TrustedLinks::hold(path, user, [&check, user](const QString& entry, const struct stat& info) {
            // Returning false stops the walk, so changeable keeps the first failing entry's
            // reason.
            check.changeable = othersMayChange(entry, info, user);
            return check.changeable.isEmpty();
        });
    // A link another user made is named only when no entry on the way already gave a reason.
    if (check.changeable.isEmpty() && walked.target.foreignLink)
        check.changeable = TrustedLinks::describe(walked.target);
    check.unreachable = TrustedLinks::describeUnreached(walked.target);
    // The descriptor and status are handed out only on a pass; otherwise held stays empty.
    if (check.passed()) {
        check.held = std::move(walked.fd);
        check.info = walked.info;
    }
    return check;
}

QString othersMayChangeAlongPath(const QString& path, uid_t user)
{
    const PathCheck check = checkAlongPath(path, user);
    // A changeable entry is reported ahead of an unreachable part.
    return check.changeable.isEmpty() ? check.unreachable : check.changeable;
}

} // namespace OwnerRule
