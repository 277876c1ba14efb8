#include "FilePresence.h"

#include <QFile>
#include <QStringView>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The sorted names in `folder`, read straight from the directory: no file information is
// made per name, which would cost more than the listing itself.
std::vector<QString> readNames(const QByteArray& folder)
{
    std::vector<QString> names;
    DIR* directory = ::opendir(folder.constData());
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_type != DT_DIR)
            names.push_back(QFile::decodeName(entry->d_name));
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool listed(const std::vector<QString>& names, QStringView name)
{
    const auto found = std::lower_bound(names.begin(), names.end(), name,
                                        [](const QString& a, QStringView b) { return QStringView(a) < b; });
    return found != names.end() && QStringView(*found) == name;
}

} // namespace

const std::vector<QString>& FolderListings::names(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    Listing& listing = m_listings[folder];
    struct stat info = {};
    if (::stat(encoded.constData(), &info) != 0) {
        listing = Listing{};
        return listing.names;
    }
    const std::int64_t modified = nanoseconds(info.st_mtim);
    const std::int64_t changed = nanoseconds(info.st_ctim);
    if (modified != listing.modified || changed != listing.changed) {
        listing.names = readNames(encoded);
        listing.modified = modified;
        listing.changed = changed;
    }
    return listing.names;
}

int FilePresence::nameStart(const QString& path)
{
    const QChar* data = path.constData();
    for (int i = path.size(); i > 0; --i)
        if (data[i - 1] == QLatin1Char('/') || data[i - 1] == QLatin1Char('\\'))
            return i;
    return 0;
}

FilePresence::FilePresence(const QStringList& paths, FolderListings& listings)
{
    m_present.reserve(std::size_t(paths.size()));
    // A window's files mostly share a folder: it is looked up again only when the folder changes.
    QString folder;
    const std::vector<QString>* names = nullptr;
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            m_present.push_back(false);
            continue;
        }
        const int start = nameStart(path);
        // "/name" lies in the root; a bare name in the working folder.
        const QStringView folderView =
            start == 0 ? QStringView(u".") : QStringView(path).left(start == 1 ? 1 : start - 1);
        if (!names || folderView != QStringView(folder)) {
            folder = folderView.toString();
            names = &listings.names(folder);
        }
        m_present.push_back(listed(*names, QStringView(path).mid(start)));
    }
}
