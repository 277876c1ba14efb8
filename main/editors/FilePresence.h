#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The names in folders, each listing kept until the folder changes (its modification or
// change time moves, as adding, removing or renaming a file does). Owned by one user; not
// shared between threads.
class FolderListings
{
public:
    // The sorted names of the non-folder entries of `folder`; empty when it cannot be read.
    const std::vector<QString>& names(const QString& folder);

private:
    struct Listing
    {
        std::int64_t modified = -1;
        std::int64_t changed = -1;
        std::vector<QString> names;
    };
    QHash<QString, Listing> m_listings;
};

// Which of a list of files exist, found from the listing of each folder they name rather
// than one look-up per file. A snapshot: taken at construction.
class FilePresence
{
public:
    FilePresence(const QStringList& paths, FolderListings& listings);

    // Whether paths[index] of those given named an existing file at construction.
    bool exists(int index) const
    {
        return index >= 0 && index < int(m_present.size()) && m_present[std::size_t(index)];
    }

    // Where the file name of `path` starts: after its last slash or backslash.
    static int nameStart(const QString& path);

private:
    std::vector<bool> m_present;
};
