#pragma once

#include "BlockDevice.h"
#include "UniqueFd.h"

#include <memory>

// A card reached through a file descriptor: a block device node (/dev/sdb) or an image file.
// Owns the descriptor; closing flushes nothing by itself (call flush()).
class FileBlockDevice final : public BlockDevice
{
public:
    // Device: any block device node; RemovableDisk: a whole disk the system reports
    // removable; Image: a regular file.
    enum class Kind
    {
        Device,
        RemovableDisk,
        Image
    };

    // Opens `path` once for reading and writing and checks what was opened (never the
    // name again) against `kind`; on refusal `error` says why. Device nodes come from the
    // system's list, so a symbolic link in their place is refused; an image is the file
    // the operator chose, links included. A block device is opened exclusively when the
    // system allows it (nothing else has it open or mounted); when it does not, it is
    // opened shared, as the card tool has always written to cards in use. `sysDevBlock`
    // is where the kernel lists block devices by number (tests hand in a fixture).
    static std::unique_ptr<FileBlockDevice>
    open(const QString& path, Kind kind, QString* error = nullptr,
         const QString& sysDevBlock = QStringLiteral("/sys/dev/block"));

    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, char* data, std::size_t length) override;
    bool write(std::uint64_t offset, const char* data, std::size_t length) override;
    bool flush() override;
    void startFlush(std::uint64_t offset, std::size_t length) override;
    void dropCached(std::uint64_t offset, std::size_t length) override;
    QString errorString() const override { return m_error; }

    bool isBlockDevice() const { return m_blockDevice; }
    bool isExclusive() const { return m_exclusive; }

private:
    FileBlockDevice(UniqueFd fd, std::uint64_t size, bool blockDevice, bool exclusive);
    bool fail(const char* what);
    template <typename Buffer, typename Transfer>
    bool transfer(std::uint64_t offset, Buffer data, std::size_t length, Transfer call, const char* what);

    UniqueFd m_fd;
    std::uint64_t m_size = 0;
    bool m_blockDevice = false;
    bool m_exclusive = false;
    QString m_error;
};
