/*
 * Reads chl.cfg again only when its identity changes. load opens the file, takes its device,
 * inode, size and nanosecond modification and change times from fstat on the open handle, and
 * returns Unchanged without reading when they match the last identity seen. Each failure forgets
 * that identity, so the next call reads the file afresh.
 */
#include "ChannelConfigCache.h"

#include "RegularFile.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr qint64 kNanoseconds = 1000000000;

} // namespace

bool ChannelConfigCache::Identity::operator==(const Identity& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

ChannelConfigCache::Status ChannelConfigCache::load(const QString& folder, std::vector<ZONEINFO>& zones,
                                                    QString* error)
{
    QFile file;
    const RegularFile::Result opened =
        RegularFile::open(folder + QLatin1String(ChannelConfig::FileName), ChannelConfig::MaxFileBytes, file);
    // Forgetting the identity means a file that reappears is read, even if it matches the last one
    // seen.
    if (opened.status == RegularFile::Status::Missing) {
        m_lastSeen.reset();
        return Status::NotFound;
    }
    if (!opened.ok()) {
        m_lastSeen.reset();
        if (error)
            *error = opened.error;
        return Status::Failed;
    }
    // The identity of what is read, taken from the open file itself.
    struct stat info
    {
    };
    // fstat on the open handle, not on the path, ties the identity to the file actually being
    // read, even if the path is replaced meanwhile.
    if (::fstat(file.handle(), &info) != 0) {
        m_lastSeen.reset();
        if (error)
            *error = QStringLiteral("%1 cannot be read").arg(folder + QLatin1String(ChannelConfig::FileName));
        return Status::Failed;
    }
    // Seconds and nanoseconds are joined into one number: 5 s and 250 ns give 5000000250.
    const Identity seen{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec,
                        qint64(info.st_ctim.tv_sec) * kNanoseconds + info.st_ctim.tv_nsec};
    if (m_lastSeen && *m_lastSeen == seen)
        return Status::Unchanged;
    // The identity is kept before decoding, so an unchanged damaged file reports Unchanged next
    // time instead of failing again.
    m_lastSeen = seen;
    // An empty file is remembered as seen, and it leaves the zones unchanged.
    if (info.st_size == 0)
        return Status::NotFound;
    // A file that shrank or grew after fstat gives a count that differs from st_size.
    const QByteArray bytes = file.read(ChannelConfig::MaxFileBytes);
    if (bytes.size() != info.st_size) {
        // Forgetting the identity makes the next call retry the read.
        m_lastSeen.reset();
        if (error)
            *error = QStringLiteral("%1 could not be read whole")
                         .arg(folder + QLatin1String(ChannelConfig::FileName));
        return Status::Failed;
    }
    return ChannelConfig::Decode(bytes, zones, error) ? Status::Loaded : Status::Failed;
}
