#include "FileBlockDevice.h"

#include "RemovableDevices.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

FileBlockDevice::FileBlockDevice(UniqueFd fd, std::uint64_t size, bool blockDevice, bool exclusive)
    : m_fd(std::move(fd)), m_size(size), m_blockDevice(blockDevice), m_exclusive(exclusive)
{
}

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Opens without following a final symbolic link when `noFollow`, and without waiting on
// a node that would block (a FIFO); block devices are tried exclusively first.
UniqueFd openOnce(const QByteArray& native, bool noFollow, bool tryExclusive, bool* exclusive)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0);
    *exclusive = false;
    if (tryExclusive) {
        // O_EXCL without O_CREAT claims a block device; the system ignores it elsewhere.
        UniqueFd fd(::open(native.constData(), flags | O_EXCL));
        if (fd.valid() || errno != EBUSY) {
            *exclusive = fd.valid();
            return fd;
        }
    }
    return UniqueFd(::open(native.constData(), flags));
}

} // namespace

std::unique_ptr<FileBlockDevice> FileBlockDevice::open(const QString& path, Kind kind, QString* error,
                                                       const QString& sysDevBlock)
{
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    const bool wantDevice = kind != Kind::Image;
    const QByteArray native = QFile::encodeName(path);
    bool exclusive = false;
    UniqueFd owner = openOnce(native, wantDevice, wantDevice, &exclusive);
    const int fd = owner.get();
    if (fd < 0) {
        if (wantDevice && errno == ELOOP)
            return refuse(QStringLiteral("是符号链接，不是磁盘设备"));
        return refuse(systemError(errno));
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return refuse(systemError(errno));
    const bool blockDevice = S_ISBLK(info.st_mode);
    if (wantDevice && !blockDevice)
        return refuse(QStringLiteral("不是磁盘设备"));
    if (!wantDevice && !S_ISREG(info.st_mode))
        return refuse(QStringLiteral("不是映像文件"));
    if (kind == Kind::RemovableDisk &&
        !isRemovableDisk(major(info.st_rdev), minor(info.st_rdev), sysDevBlock))
        return refuse(QStringLiteral("不是可移动磁盘"));
    // Reads and writes wait for the medium as usual.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return refuse(systemError(errno));

    std::uint64_t size = 0;
    if (blockDevice) {
        if (::ioctl(fd, BLKGETSIZE64, &size) != 0)
            return refuse(systemError(errno));
    } else {
        size = static_cast<std::uint64_t>(info.st_size);
    }
    return std::unique_ptr<FileBlockDevice>(
        new FileBlockDevice(std::move(owner), size, blockDevice, exclusive));
}

bool FileBlockDevice::fail(const char* what)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

template <typename Buffer, typename Transfer>
bool FileBlockDevice::transfer(std::uint64_t offset, Buffer data, std::size_t length, Transfer call,
                               const char* what)
{
    // A card has a fixed size: an image file must not grow, nothing is read past its end.
    if (offset > m_size || length > m_size - offset) {
        m_error = QStringLiteral("%1 past the end of the card").arg(QLatin1String(what));
        return false;
    }
    while (length > 0) {
        const ssize_t done = call(m_fd.get(), data, length, static_cast<off_t>(offset));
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
    if (::fdatasync(m_fd.get()) != 0)
        return fail("flush");
    return true;
}

void FileBlockDevice::startFlush(std::uint64_t offset, std::size_t length)
{
    // A hint: a failure here shows again, and is reported, at flush().
    ::sync_file_range(m_fd.get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

void FileBlockDevice::dropCached(std::uint64_t offset, std::size_t length)
{
    // A hint as well: pages still cached are read back from the cache, which at worst checks less.
    ::posix_fadvise(m_fd.get(), static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
}
