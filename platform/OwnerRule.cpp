#include "OwnerRule.h"

#include "TrustedLinks.h"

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
    if (info.st_mode & S_IWOTH)
        return QStringLiteral("%1 may be changed by every user").arg(path);
    if (info.st_mode & S_IWGRP)
        return QStringLiteral("%1 may be changed by its group (%2)").arg(path).arg(info.st_gid);
    return QString();
}

QString othersMayChangeAlongPath(const QString& path, uid_t user)
{
    QString why;
    const TrustedLinks::Target target =
        TrustedLinks::resolve(path, user, [&why, user](const QString& entry, const struct stat& info) {
            why = othersMayChange(entry, info, user);
            return why.isEmpty();
        });
    if (why.isEmpty() && target.foreignLink)
        return TrustedLinks::describe(target);
    return why;
}

} // namespace OwnerRule
