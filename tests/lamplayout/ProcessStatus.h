#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

// What /proc says of a running process: its status fields and its children.
namespace ProcessStatus {

// The field `name` of /proc/<pid>/status ("CapPrm", "NoNewPrivs", "State"), trimmed; empty
// when there is no such process or field.
inline QByteArray field(qint64 pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

// A capability set ("CapEff", "CapPrm", "CapBnd") as a mask.
inline quint64 capabilities(qint64 pid, const QByteArray& set)
{
    return field(pid, set).toULongLong(nullptr, 16);
}

inline QList<qint64> children(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& child : file.readAll().simplified().split(' ')) {
        if (!child.isEmpty())
            out.append(child.toLongLong());
    }
    return out;
}

// True once the process has ended (whoever reaps it), waiting at most `ms`.
inline bool endsWithin(qint64 pid, int ms)
{
    const UniqueFd fd(int(::syscall(SYS_pidfd_open, pid_t(pid), 0)));
    if (!fd.valid())
        return errno == ESRCH;
    pollfd ended{fd.get(), POLLIN, 0};
    int ready = -1;
    do
        ready = ::poll(&ended, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

constexpr quint64 kNetAdmin = 1ull << 12;
constexpr quint64 kNetRaw = 1ull << 13;

} // namespace ProcessStatus
