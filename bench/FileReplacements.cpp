#include "FileReplacements.h"

#include <QFile>

#include <sys/stat.h>

FileReplacements::FileReplacements(const QString& path) : m_path(QFile::encodeName(path)) {}

void FileReplacements::look()
{
    struct stat status
    {
    };
    // A failed stat gives 0, which never counts and makes the next file found count as a
    // replacement.
    const ino_t now = ::stat(m_path.constData(), &status) == 0 ? status.st_ino : 0;
    if (now != 0 && now != m_file)
        ++m_count;
    m_file = now;
}
