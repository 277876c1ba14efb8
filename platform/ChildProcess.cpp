#include "ChildProcess.h"

#include "UniqueFd.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// glibc's own name for clone(): the thread sanitizer wraps clone() as a fork, which a child
// that shares this process's memory must not go through.
extern "C" int __clone(int (*function)(void*), void* stack, int flags, void* argument, ...);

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

// Owns the argument strings for the duration of a start.
struct ArgumentVector
{
    ArgumentVector(const QByteArrayList& leading, const QStringList& arguments)
    {
        storage = leading;
        for (const QString& argument : arguments)
            storage.push_back(argument.toUtf8());
        for (QByteArray& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    QByteArrayList storage;
    std::vector<char*> pointers;
};

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The kernel's record of a signal's action (rt_sigaction), as x86-64 and arm64 lay it out.
struct KernelSignalAction
{
    void* handler = nullptr; // SIG_DFL
    unsigned long flags = 0;
    void* restorer = nullptr;
    std::uint64_t mask = 0;
};
static_assert(sizeof(KernelSignalAction) == 32, "the kernel's sigaction record");
static_assert(offsetof(KernelSignalAction, mask) == 24, "the kernel's sigaction record");

constexpr long kLastSignal = 64;
constexpr unsigned kAllDescriptors = ~0U;

// What the child is given, all made before it starts: until the program replaces it, it
// shares this process's memory and runs nothing but system calls.
struct Launch
{
    const char* path = nullptr; // started by path ...
    int executable = -1;        // ... or from this descriptor
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* folder = nullptr; // the working folder; none = this process's
    int nullDevice = -1;          // hidden: the standard streams read and write nothing
    const int* passed = nullptr;  // descriptors the program gets
    int passedCount = 0;
    const int* kept = nullptr; // descriptors left open above the standard streams, ascending:
    int keptCount = 0;         // the passed ones and the executable (closed by the start)
    long descriptorLimit = 0;  // where closing one by one stops, without close_range
    int error = 0;             // why the child could not start the program
};

// Closes the descriptors `from` to `to`, both included.
__attribute__((no_sanitize("address", "thread", "undefined"))) void closeDescriptors(const Launch& launch,
                                                                                     long from, long to)
{
    if (::syscall(SYS_close_range, from, to, 0) == 0)
        return;
    for (long fd = from; fd <= to && fd < launch.descriptorLimit; ++fd)
        ::syscall(SYS_close, fd);
}

// The child's side of a start, on a stack of its own. Nothing here may allocate, take a lock or
// go through a sanitizer's wrappers: the parent's memory is the child's until the exec.
__attribute__((no_sanitize("address", "thread", "undefined"))) int runChild(void* argument)
{
    Launch& launch = *static_cast<Launch*>(argument);
    // Every signal to its default action, as a new program expects, before any is let in: a
    // handler of this process must not run here.
    const KernelSignalAction byDefault;
    for (long signal = 1; signal <= kLastSignal; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof byDefault.mask);
    bool failed = false;
    for (long stream = 0; launch.nullDevice >= 0 && stream < 3 && !failed; ++stream)
        failed = ::syscall(SYS_dup3, launch.nullDevice, stream, 0) < 0;
    if (!failed && launch.folder)
        failed = ::syscall(SYS_chdir, launch.folder) != 0;
    for (int i = 0; i < launch.passedCount && !failed; ++i)
        failed = ::syscall(SYS_fcntl, launch.passed[i], F_SETFD, 0) != 0;
    // Started from a descriptor that the start closes, a script finds no way back to its file:
    // the kernel then starts no interpreter that nobody checked.
    if (!failed && launch.executable >= 0)
        failed = ::syscall(SYS_fcntl, launch.executable, F_SETFD, FD_CLOEXEC) != 0;
    long from = 3;
    for (int i = 0; i <= launch.keptCount && !failed; ++i) {
        const long to = i < launch.keptCount ? launch.kept[i] - 1 : long(kAllDescriptors);
        if (to >= from)
            closeDescriptors(launch, from, to);
        from = to + 2;
    }
    const std::uint64_t none = 0;
    if (!failed && ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none) == 0) {
        if (launch.path)
            ::syscall(SYS_execve, launch.path, launch.argv, launch.envp);
        else
            ::syscall(SYS_execveat, launch.executable, "", launch.argv, launch.envp, AT_EMPTY_PATH);
    }
    launch.error = errno;
    ::syscall(SYS_exit, 127);
    return 127;
}

// Starts the child of `launch`: 0 with its number in `pid`, or why not.
int launchChild(Launch& launch, pid_t& pid)
{
    struct rlimit limit
    {
    };
    launch.descriptorLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                 ? long(limit.rlim_cur)
                                 : 65536;
    constexpr std::size_t kStackSize = 64 * 1024;
    void* const stack =
        ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return errno;
    // No signal reaches this thread while the child borrows its memory; the child lets them in
    // once its handlers are the defaults.
    const std::uint64_t all = ~std::uint64_t(0);
    std::uint64_t before = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &before, sizeof all);
    // This thread waits (CLONE_VFORK) until the child has started the program or given up.
    const int started =
        __clone(runChild, static_cast<char*>(stack) + kStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &launch);
    const int cloneError = errno;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &before, nullptr, sizeof before);
    ::munmap(stack, kStackSize);
    if (started < 0)
        return cloneError;
    if (launch.error != 0) {
        ::waitpid(started, nullptr, 0);
        return launch.error;
    }
    pid = started;
    return 0;
}

// `fd` itself when it lies above the standard streams, else a copy of it there (in `copy`), so
// that the hidden streams' /dev/null cannot take its place in the child.
int aboveStandardStreams(int fd, UniqueFd& copy)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    copy = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    return copy.get();
}

// Starts `launch` with what `options` ask: the error, or 0 with the child's number in `pid`.
int launchWith(Launch& launch, const ChildProcess::Options& options, pid_t& pid)
{
    UniqueFd nullDevice;
    UniqueFd nullCopy;
    if (options.hidden) {
        nullDevice = UniqueFd(::open("/dev/null", O_RDWR | O_CLOEXEC));
        launch.nullDevice = aboveStandardStreams(nullDevice.get(), nullCopy);
        if (launch.nullDevice < 0)
            return errno;
    }
    const QByteArray folder = QFile::encodeName(options.workingDirectory);
    if (!options.workingDirectory.isEmpty())
        launch.folder = folder.constData();
    return launchChild(launch, pid);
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
    const QByteArray path = QFile::encodeName(program);
    ArgumentVector argv({path}, arguments);
    Launch launch;
    launch.path = path.constData();
    launch.argv = argv.pointers.data();
    launch.envp = environ;
    pid_t pid = 0;
    if (const int code = launchWith(launch, options, pid)) {
        setError(error, QStringLiteral("cannot start %1: %2").arg(program, systemError(code)));
        return nullptr;
    }
    return adopt(pid, program, error);
}

std::unique_ptr<ChildProcess> ChildProcess::start(const Image& image, const QStringList& arguments,
                                                  const Options& options, QString* error)
{
    const QString name = image.leading.isEmpty() ? QString() : QFile::decodeName(image.leading.front());
    for (const int fd : image.passed) {
        if (fd <= STDERR_FILENO) {
            setError(error,
                     QStringLiteral("cannot start %1: descriptor %2 cannot be passed").arg(name).arg(fd));
            return nullptr;
        }
    }
    ArgumentVector argv(image.leading, arguments);
    UniqueFd executableCopy;
    std::vector<int> kept = image.passed;
    Launch launch;
    launch.executable = aboveStandardStreams(image.executable, executableCopy);
    kept.push_back(launch.executable);
    std::sort(kept.begin(), kept.end());
    launch.argv = argv.pointers.data();
    launch.envp = environ;
    launch.passed = image.passed.data();
    launch.passedCount = int(image.passed.size());
    launch.kept = kept.data();
    launch.keptCount = int(kept.size());
    pid_t pid = 0;
    const int code = launch.executable < 0 ? EBADF : launchWith(launch, options, pid);
    if (code != 0) {
        setError(error, QStringLiteral("cannot start %1: %2").arg(name, systemError(code)));
        return nullptr;
    }
    return adopt(pid, name, error);
}

std::unique_ptr<ChildProcess> ChildProcess::adopt(qint64 pid, const QString& name, QString* error)
{
    // The child is not reaped yet, so its number cannot have been reused here.
    UniqueFd pidfd = openPidfd(pid_t(pid));
    if (!pidfd.valid()) {
        const int openError = errno;
        ::kill(pid_t(pid), SIGKILL);
        ::waitpid(pid_t(pid), nullptr, 0);
        setError(error, QStringLiteral("cannot hold %1 by its handle: %2").arg(name, systemError(openError)));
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
