#include "FileBlockDevice.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

FileBlockDevice::FileBlockDevice(int fd, std::uint64_t size, bool blockDevice, bool exclusive)
    : m_fd(fd), m_size(size), m_blockDevice(blockDevice), m_exclusive(exclusive)
{
}

FileBlockDevice::~FileBlockDevice()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<FileBlockDevice> FileBlockDevice::open(const QString& path, Kind kind, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    const bool blockDevice = S_ISBLK(info.st_mode);
    const bool expected = kind == Kind::Device ? blockDevice : S_ISREG(info.st_mode);
    if (!expected) {
        if (error)
            *error = kind == Kind::Device ? QStringLiteral("not a block device") : QStringLiteral("not an image file");
        return nullptr;
    }
    bool exclusive = false;
    int fd = -1;
    if (blockDevice) {
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_EXCL);
        exclusive = fd >= 0;
    }
    if (fd < 0)
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    std::uint64_t size = 0;
    if (blockDevice) {
        if (::ioctl(fd, BLKGETSIZE64, &size) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
    } else {
        size = static_cast<std::uint64_t>(info.st_size);
    }
    return std::unique_ptr<FileBlockDevice>(new FileBlockDevice(fd, size, blockDevice, exclusive));
}

bool FileBlockDevice::fail(const char* what)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

template <typename Buffer, typename Transfer>
bool FileBlockDevice::transfer(std::uint64_t offset, Buffer data, std::size_t length, Transfer call, const char* what)
{
    // A card has a fixed size: an image file must not grow, nothing is read past its end.
    if (offset > m_size || length > m_size - offset) {
        m_error = QStringLiteral("%1 past the end of the card").arg(QLatin1String(what));
        return false;
    }
    while (length > 0) {
        const ssize_t done = call(m_fd, data, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return fail(what);
        if (done == 0) {
            m_error = QStringLiteral("%1: no progress").arg(QLatin1String(what));
            return false;
        }
        data += done;
        offset += static_cast<std::uint64_t>(done);
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool FileBlockDevice::read(std::uint64_t offset, char* data, std::size_t length)
{
    return transfer(offset, data, length, ::pread, "read");
}

bool FileBlockDevice::write(std::uint64_t offset, const char* data, std::size_t length)
{
    return transfer(offset, data, length, ::pwrite, "write");
}

bool FileBlockDevice::flush()
{
    // Errors of buffered block-device writes surface here, so a run is not over until it passes.
    if (::fdatasync(m_fd) != 0)
        return fail("flush");
    return true;
}
