#include "TrustedLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace TrustedLinks {

namespace {

// The kernel's limit on links in one lookup.
constexpr int kMaxHops = 40;

} // namespace

Target resolve(const QString& path, uid_t user)
{
    Target target;
    target.path = path;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        const QByteArray native = QFile::encodeName(target.path);
        struct stat info
        {
        };
        if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (info.st_uid != user && info.st_uid != 0) {
            target.foreignLink = true;
            target.linkOwner = info.st_uid;
            return target;
        }
        QByteArray destination(int(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length =
            ::readlink(native.constData(), destination.data(), std::size_t(destination.size()));
        // A link that changed while it was read is taken as it was found: not followed.
        if (length <= 0 || length >= destination.size())
            return target;
        destination.resize(int(length));
        const QString next = QFile::decodeName(destination);
        target.path = QFileInfo(next).isAbsolute() ? next : QFileInfo(target.path).dir().filePath(next);
    }
    return target;
}

QString describe(const Target& target)
{
    return QStringLiteral("%1 is a link that user %2 made; it is not followed")
        .arg(target.path)
        .arg(target.linkOwner);
}

} // namespace TrustedLinks
