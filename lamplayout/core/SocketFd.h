#pragma once

#include <unistd.h>

// Owns one descriptor (a socket) and closes it when it goes.
class SocketFd
{
public:
    explicit SocketFd(int fd = -1) : m_fd(fd) {}
    ~SocketFd() { reset(); }
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};
