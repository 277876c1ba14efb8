#pragma once

// A file system of a few hundred kilobytes that a test fills to the last byte, to
// check that a save on a full disk fails and keeps the old file. It is a tmpfs
// mounted on a temporary folder, so it needs root; without it, mounted() is false
// and reason() says why (the test skips with it).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

class FullFileSystem
{
public:
    explicit FullFileSystem(int kilobytes = 256)
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a small file system needs root");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_reason =
                QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

    // Takes every free byte, so the next write of file data fails with ENOSPC.
    bool fill() const
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block) != block.size())
                break;
        }
        const QByteArray byte(1, '\0');
        while (filler.write(byte) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_reason;
};
