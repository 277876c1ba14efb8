#include "ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace {

int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Programs whose object went away while they still ran: their handles are kept
// here and reaped later, so no ended child stays a zombie.
std::mutex g_orphansMutex;
std::vector<int> g_orphans;

void reapOrphans()
{
    std::lock_guard<std::mutex> lock(g_orphansMutex);
    for (auto it = g_orphans.begin(); it != g_orphans.end();) {
        siginfo_t info{};
        if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(*it), &info, WEXITED | WNOHANG) == 0 &&
            info.si_pid == 0) {
            ++it; // still running
            continue;
        }
        ::close(*it);
        it = g_orphans.erase(it);
    }
}

// Owns the argument strings for the duration of a spawn.
struct ArgumentVector
{
    explicit ArgumentVector(const QString& program, const QStringList& arguments)
    {
        storage.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            storage.push_back(argument.toUtf8());
        for (QByteArray& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
};

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

ChildProcess::ChildProcess(int pidfd, qint64 pid) : m_pidfd(pidfd), m_pid(pid) {}

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& program, const QStringList& arguments,
                                                  const Options& options, QString* error)
{
    reapOrphans();
    if (!QFileInfo(program).isAbsolute()) {
        setError(error, QStringLiteral("program path \"%1\" is not absolute").arg(program));
        return nullptr;
    }

    ArgumentVector argv(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    // The child starts with no blocked signals and default dispositions, whatever
    // the starting thread had.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    if (options.hidden) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const QByteArray folder = QFile::encodeName(options.workingDirectory);
    if (!options.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, argv.pointers.front(), &actions, &attributes, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        setError(error, QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(result))));
        return nullptr;
    }

    // The child is not reaped yet, so its number cannot have been reused here.
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        const int openError = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        setError(error, QStringLiteral("cannot hold %1 by its handle: %2")
                            .arg(program, QString::fromLocal8Bit(std::strerror(openError))));
        return nullptr;
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pidfd, pid));
}

ChildProcess::~ChildProcess()
{
    if (m_pidfd < 0)
        return;
    if (!m_exitCode && !reap()) {
        std::lock_guard<std::mutex> lock(g_orphansMutex);
        g_orphans.push_back(m_pidfd);
        return;
    }
    ::close(m_pidfd);
}

bool ChildProcess::reap()
{
    if (m_exitCode)
        return true;
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED | WNOHANG) != 0 ||
        info.si_pid == 0)
        return false;
    if (info.si_code == CLD_EXITED) {
        m_exitCode = info.si_status;
    } else {
        m_exitSignal = info.si_status;
        m_exitCode = 128 + info.si_status;
    }
    return true;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (!reap()) {
        int wait = -1;
        if (timeout.count() >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(std::min<long long>(left.count(), 1000 * 1000));
        }
        // The handle becomes readable when the program ends.
        pollfd fd{m_pidfd, POLLIN, 0};
        if (::poll(&fd, 1, wait) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

bool ChildProcess::isRunning()
{
    return !reap();
}

bool ChildProcess::sendSignal(int signal)
{
    if (reap())
        return false;
    return ::syscall(SYS_pidfd_send_signal, m_pidfd, signal, nullptr, 0) == 0;
}

bool ChildProcess::terminate()
{
    return sendSignal(SIGTERM);
}

bool ChildProcess::kill()
{
    return sendSignal(SIGKILL);
}
