#pragma once

// Makes a folder refuse every change (new names, renames, removals, writes) while the
// object lives, to check that a save or a move that cannot happen keeps the old file.
// Without root the folder loses its write permission; root writes through permissions, so
// there it is bind-mounted read-only on itself. active() is false, and reason() says why,
// when neither could be done (the test skips with it).

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_native(QFile::encodeName(folder))
    {
        if (::geteuid() != 0) {
            struct stat info
            {
            };
            m_active = ::stat(m_native.constData(), &info) == 0 && ::chmod(m_native.constData(), 0500) == 0;
            m_mode = info.st_mode & 07777;
        } else if (::mount(m_native.constData(), m_native.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_mounted = true;
            m_active = ::mount(nullptr, m_native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                               nullptr) == 0;
        }
        if (!m_active)
            m_reason = QStringLiteral("cannot make a folder read-only: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // The folder takes changes again.
    void release()
    {
        if (m_mounted)
            ::umount2(m_native.constData(), MNT_DETACH);
        else if (m_active)
            ::chmod(m_native.constData(), m_mode);
        m_mounted = m_active = false;
    }

    bool active() const { return m_active; }
    QString reason() const { return m_reason; }

private:
    QByteArray m_native;
    mode_t m_mode = 0700;
    bool m_active = false;
    bool m_mounted = false;
    QString m_reason;
};
