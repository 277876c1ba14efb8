#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

// Owns one file descriptor (a file, socket, pipe end, signalfd, pidfd, device node) and
// closes it when it goes. Move-only; -1 stands for none. Closing never changes errno, so
// a failure's errno can be read after the descriptor of the failed call was let go. Free of
// Qt, so that the stand-in sending library uses it too. One owner, on any thread.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { reset(); }

    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Hands the descriptor to an owner that closes it itself; this object holds none after.
    int release() noexcept { return std::exchange(m_fd, -1); }

    // Closes the descriptor held, if any, and holds `fd` in its place.
    void reset(int fd = -1) noexcept
    {
        const int old = std::exchange(m_fd, fd);
        if (old < 0)
            return;
        const int saved = errno;
        ::close(old);
        errno = saved;
    }

    // Closes now and says how it went: 0, or the error close() reported (a network file
    // system reports late write errors there). The descriptor is gone either way.
    int close() noexcept
    {
        const int old = std::exchange(m_fd, -1);
        if (old < 0)
            return 0;
        return ::close(old) == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};
