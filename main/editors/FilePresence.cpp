#include "FilePresence.h"

#include <QFile>
#include <QStringView>

#include <algorithm>

#include <dirent.h>

namespace {

// The sorted names in `folder`, read straight from the directory: no file information is
// made per name, which would cost more than the listing itself.
std::vector<QString> namesIn(const QString& folder)
{
    std::vector<QString> names;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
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

bool listed(const std::vector<QString>& names, QStringView name)
{
    const auto found = std::lower_bound(names.begin(), names.end(), name,
                                        [](const QString& a, QStringView b) { return QStringView(a) < b; });
    return found != names.end() && QStringView(*found) == name;
}

} // namespace

int FilePresence::nameStart(const QString& path)
{
    const QChar* data = path.constData();
    for (int i = path.size(); i > 0; --i)
        if (data[i - 1] == QLatin1Char('/') || data[i - 1] == QLatin1Char('\\'))
            return i;
    return 0;
}

FilePresence::FilePresence(const QStringList& paths)
{
    m_present.reserve(std::size_t(paths.size()));
    // A window's files mostly share a folder: it is listed again only when the folder changes.
    QString folder;
    bool haveFolder = false;
    std::vector<QString> names;
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            m_present.push_back(false);
            continue;
        }
        const int start = nameStart(path);
        // "/name" lies in the root; a bare name in the working folder.
        const QStringView folderView =
            start == 0 ? QStringView(u".") : QStringView(path).left(start == 1 ? 1 : start - 1);
        if (!haveFolder || folderView != QStringView(folder)) {
            folder = folderView.toString();
            names = namesIn(folder);
            haveFolder = true;
        }
        m_present.push_back(listed(names, QStringView(path).mid(start)));
    }
}
