#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Which of a list of files exist, found with one listing of each folder they name rather
// than one look-up per file. A snapshot: taken at construction. Any thread.
class FilePresence
{
public:
    explicit FilePresence(const QStringList& paths);

    // Whether paths[index] of those given named an existing file at construction.
    bool exists(int index) const { return index >= 0 && index < int(m_present.size()) && m_present[std::size_t(index)]; }

    // Where the file name of `path` starts: after its last slash or backslash.
    static int nameStart(const QString& path);

private:
    std::vector<bool> m_present;
};
