#include "ChildProcess.h"

#include "UniqueFd.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD 3
#define LED_CHILDPROCESS_OWN_P_PIDFD
#endif

namespace {

UniqueFd openPidfd(pid_t pid)
{
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

} // namespace

// One program's handle and, once it was reaped, how it ended. Shared by the object and
// the reaper; the handle is closed when both have let go of it.
struct ChildProcess::State
{
    explicit State(UniqueFd fd) : pidfd(std::move(fd)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Collects the exit status when the program has ended; never blocks. True once it has.
    bool collect()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ended)
            return true;
        siginfo_t info{};
        if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd.get()), &info,
                     WEXITED | WNOHANG) != 0) {
            // Reaped by someone else (no longer our child): it has ended, how is unknown.
            ended = errno == ECHILD;
            return ended;
        }
        if (info.si_pid == 0)
            return false;
        ended = true;
        if (info.si_code == CLD_EXITED) {
            exitCode = info.si_status;
        } else {
            exitSignal = info.si_status;
            exitCode = 128 + info.si_status;
        }
        return true;
    }

    const UniqueFd pidfd;
    mutable std::mutex mutex;
    bool ended = false;
    std::optional<int> exitCode;
    int exitSignal = 0;
};

namespace {

// Reaps every started program as it ends, on a thread of its own that waits on all their
// handles at once, so nobody has to wait for a program for it to be reaped.
class ChildReaper
{
public:
    static ChildReaper& instance()
    {
        static ChildReaper reaper;
        return reaper;
    }

    void watch(std::shared_ptr<ChildProcess::State> state)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_watched.push_back(std::move(state));
        }
        wake();
    }

    ~ChildReaper()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    ChildReaper() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (m_wakeFd.valid())
            m_thread = std::thread([this] { run(); });
    }

    void wake()
    {
        const std::uint64_t one = 1;
        if (!m_wakeFd.valid())
            return;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd.get(), &one, sizeof one);
    }

    void run()
    {
        for (;;) {
            std::vector<std::shared_ptr<ChildProcess::State>> watched;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping)
                    return;
                watched = m_watched;
            }
            std::vector<pollfd> fds{pollfd{m_wakeFd.get(), POLLIN, 0}};
            for (const auto& state : watched)
                fds.push_back(pollfd{state->pidfd.get(), POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd.get(), &count, sizeof count);
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) || !watched[i]->collect())
                    continue;
                m_watched.erase(std::find(m_watched.begin(), m_watched.end(), watched[i]));
            }
        }
    }

    const UniqueFd m_wakeFd;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<ChildProcess::State>> m_watched;
    bool m_stopping = false;
    std::thread m_thread;
};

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

ChildProcess::ChildProcess(std::shared_ptr<State> state, qint64 pid) : m_state(std::move(state)), m_pid(pid)
{
}

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& program, const QStringList& arguments,
                                                  const Options& options, QString* error)
{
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
    const int result =
        ::posix_spawn(&pid, argv.pointers.front(), &actions, &attributes, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        setError(error, QStringLiteral("cannot start %1: %2")
                            .arg(program, QString::fromLocal8Bit(std::strerror(result))));
        return nullptr;
    }

    // The child is not reaped yet, so its number cannot have been reused here.
    UniqueFd pidfd = openPidfd(pid);
    if (!pidfd.valid()) {
        const int openError = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        setError(error, QStringLiteral("cannot hold %1 by its handle: %2")
                            .arg(program, QString::fromLocal8Bit(std::strerror(openError))));
        return nullptr;
    }
    ::fcntl(pidfd.get(), F_SETFD, FD_CLOEXEC);
    auto state = std::make_shared<State>(std::move(pidfd));
    ChildReaper::instance().watch(state);
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(state), pid));
}

// The reaper keeps the handle of a program that still runs.
ChildProcess::~ChildProcess() = default;

bool ChildProcess::reap()
{
    return m_state->collect();
}

std::optional<int> ChildProcess::exitCode() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->exitCode;
}

int ChildProcess::exitSignal() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->exitSignal;
}

int ChildProcess::exitNotifier() const
{
    return m_state->pidfd.get();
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
        pollfd fd{m_state->pidfd.get(), POLLIN, 0};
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
    return ::syscall(SYS_pidfd_send_signal, m_state->pidfd.get(), signal, nullptr, 0) == 0;
}

bool ChildProcess::terminate()
{
    return sendSignal(SIGTERM);
}

bool ChildProcess::kill()
{
    return sendSignal(SIGKILL);
}

// The files compiled after this one in a batch see the system headers alone.
#ifdef LED_CHILDPROCESS_OWN_P_PIDFD
#undef P_PIDFD
#undef LED_CHILDPROCESS_OWN_P_PIDFD
#endif
