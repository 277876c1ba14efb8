#pragma once

// Counts the saves that replaced a file: a save written beside the file and renamed over it
// leaves a new file at the path (a new inode), so each save that happened is seen as one, at
// the cost of one stat() call.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class FileReplacements
{
public:
    explicit FileReplacements(const QString& path);

    // After each save: counts one when the path names another file than it did last time.
    void look();
    int count() const { return m_count; }

private:
    QByteArray m_path;
    ino_t m_file = 0; // 0: none
    int m_count = 0;
};
