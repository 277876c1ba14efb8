#include "RawNetworkHelper.h"

#include "LibpcapBackend.h"
#include "NetworkCapabilities.h"
#include "RawNetworkProtocol.h"
#include "RawNetworkServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kHelperSocket = 3;
constexpr int kReadyTimeoutMs = 20000;
// The longest a blocking read of an answer waits before the deadline is looked at again.
constexpr int kAnswerSliceMs = 20;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool sendMessage(int socket, const QByteArray& message)
{
    ssize_t sent = -1;
    do
        sent = ::send(socket, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(message.size());
}

// The helper's life, in the forked child: never returns.
[[noreturn]] void runHelper(int socket, pid_t window)
{
    // Nothing the starter names through the environment reaches the code that holds the capabilities.
    ::clearenv();
    if (socket != kHelperSocket) {
        if (::dup3(socket, kHelperSocket, O_CLOEXEC) < 0)
            ::_exit(1);
    }
    // Descriptors the starter passed on are none of the helper's business.
    ::close_range(kHelperSocket + 1, ~0u, 0);
    QString why;
    const bool restricted = NetworkCapabilities::keepOnlyNetwork(&why);
    // Ends with the window even when the window is killed before it closes its side (set
    // after the capabilities changed, which may clear it).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != window)
        ::_exit(0);
    // The first message says whether the helper may serve.
    QByteArray ready(1, restricted ? '\1' : '\0');
    if (!restricted)
        ready.append(why.toUtf8().left(1000));
    if (!sendMessage(kHelperSocket, ready) || !restricted)
        ::_exit(1);
    LibpcapBackend backend;
    RawNetworkServer(backend).serve(kHelperSocket);
    ::_exit(0);
}

// Waits until the socket can do one of `events` or `deadline` passes; the events it can do,
// or 0 with an errno value in `error`.
short waitFor(int socket, short events, std::chrono::steady_clock::time_point deadline, int& error)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) {
            error = ETIMEDOUT;
            return 0;
        }
        pollfd pfd{socket, events, 0};
        const int ready = ::poll(&pfd, 1, int(left.count()) + 1);
        if (ready > 0)
            return pfd.revents;
        if (ready < 0 && errno != EINTR) {
            error = errno;
            return 0;
        }
    }
}

QString unreachable(int code)
{
    return code == ETIMEDOUT
               ? QStringLiteral("the network helper did not answer in time")
               : QStringLiteral("the network helper cannot be reached: %1").arg(systemError(code));
}

enum class Taken
{
    Message,
    None,
    Failed
};

// Receives one message of at most kMaxReply bytes: one that is waiting, or with `wait` one that
// comes within the socket's receive slice. Failed, with the reason, when the helper cannot be
// reached or sent what no answer is.
Taken takeMessage(int socket, QByteArray& message, bool wait, QString* why)
{
    message.resize(int(RawNetworkProtocol::kMaxReply) + 1);
    ssize_t got = -1;
    do
        got = ::recv(socket, message.data(), std::size_t(message.size()),
                     MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
    while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN)
        return Taken::None;
    if (got <= 0) {
        *why = got == 0 ? QStringLiteral("the network helper has ended") : unreachable(errno);
        return Taken::Failed;
    }
    if (got > ssize_t(RawNetworkProtocol::kMaxReply)) {
        *why = QStringLiteral("the network helper sent an answer longer than any");
        return Taken::Failed;
    }
    message.resize(int(got));
    return Taken::Message;
}

// Receives one message, waiting for it until `deadline`: a read that blocks for a slice at most,
// the deadline looked at between slices, costs one system call where the answer comes within
// the first, as it does.
bool receiveMessage(int socket, QByteArray& message, std::chrono::steady_clock::time_point deadline,
                    QString* why)
{
    for (;;) {
        const Taken taken = takeMessage(socket, message, true, why);
        if (taken != Taken::None)
            return taken == Taken::Message;
        if (std::chrono::steady_clock::now() >= deadline) {
            *why = unreachable(ETIMEDOUT);
            return false;
        }
    }
}

// Hands one request to the socket without waiting for room: the bytes sent, or -1 with errno.
ssize_t sendRequest(int socket, const RawNetworkHelper::Message& request)
{
    iovec pieces[2] = {{const_cast<char*>(request.head.constData()), std::size_t(request.head.size())},
                       {const_cast<std::uint8_t*>(request.body), request.bodySize}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = request.bodySize > 0 ? 2 : 1;
    return ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

std::shared_ptr<RawNetworkHelper> RawNetworkHelper::start(QString* why)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        *why = QStringLiteral("no socket pair for the network helper: %1").arg(systemError(errno));
        return nullptr;
    }
    UniqueFd windowSide(pair[0]);
    UniqueFd helperSide(pair[1]);
    const pid_t window = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        *why = QStringLiteral("the network helper cannot be started: %1").arg(systemError(errno));
        return nullptr;
    }
    if (child == 0) {
        windowSide.reset();
        runHelper(helperSide.get(), window);
    }
    helperSide.reset();
    const int socket = windowSide.get();
    auto helper = std::make_shared<RawNetworkHelper>(std::move(windowSide), child);
    QByteArray ready;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    if (!receiveMessage(socket, ready, deadline, why))
        return nullptr;
    if (ready.isEmpty() || ready.at(0) != '\1') {
        *why = QStringLiteral("the network helper cannot keep only its capabilities: %1")
                   .arg(QString::fromUtf8(ready.mid(1)));
        return nullptr;
    }
    return helper;
}

RawNetworkHelper::RawNetworkHelper(UniqueFd socket, pid_t process)
    : m_socket(std::move(socket)), m_process(process)
{
    // Room for a whole send request while the helper still reads the one before.
    const int room = int(2 * RawNetworkProtocol::kMaxMessage);
    ::setsockopt(m_socket.get(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    const timeval slice{0, kAnswerSliceMs * 1000};
    ::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
}

RawNetworkHelper::~RawNetworkHelper()
{
    m_socket.reset();
    // Reaped when it has ended already; otherwise it ends at the closed socket, after this
    // process, whose end hands it on to be reaped.
    if (m_process > 0)
        ::waitpid(m_process, nullptr, WNOHANG);
}

bool RawNetworkHelper::giveUp(const QString& reason, QString* why)
{
    m_brokenReason = reason;
    // The helper ends at the closed socket.
    m_socket.reset();
    if (m_process > 0)
        ::waitpid(m_process, nullptr, WNOHANG);
    if (why)
        *why = reason;
    return false;
}

bool RawNetworkHelper::exchange(const QByteArray& request, QByteArray& reply, int timeoutMs, QString* why)
{
    std::vector<QByteArray> replies;
    if (!exchange(std::vector<Message>{Message{request}}, replies, timeoutMs, why))
        return false;
    reply = replies.front();
    return true;
}

bool RawNetworkHelper::exchange(const std::vector<Message>& requests, std::vector<QByteArray>& replies,
                                int timeoutMs, QString* why)
{
    std::lock_guard<std::mutex> guard(m_lock);
    replies.clear();
    if (!m_brokenReason.isEmpty()) {
        if (why)
            *why = m_brokenReason;
        return false;
    }
    const int socket = m_socket.get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QString reason;
    QByteArray reply;
    // Each request goes at once where the socket has room, as it mostly has; where it has none,
    // the answers already given are taken while waiting for room, so that neither side ever waits
    // for the other with a full queue.
    for (std::size_t next = 0; next < requests.size();) {
        const Message& request = requests[next];
        const ssize_t sent = sendRequest(socket, request);
        if (sent == ssize_t(std::size_t(request.head.size()) + request.bodySize)) {
            ++next;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent >= 0 || errno != EAGAIN)
            return giveUp(QStringLiteral("the network helper has ended"), why);
        int error = 0;
        const short ready = waitFor(socket, POLLOUT | POLLIN, deadline, error);
        if (ready == 0)
            return giveUp(unreachable(error), why);
        if (ready & POLLIN) {
            const Taken taken = takeMessage(socket, reply, false, &reason);
            if (taken == Taken::Failed)
                return giveUp(reason, why);
            if (taken == Taken::Message)
                replies.push_back(reply);
        } else if (ready & (POLLERR | POLLHUP)) {
            return giveUp(QStringLiteral("the network helper has ended"), why);
        }
    }
    while (replies.size() < requests.size()) {
        if (!receiveMessage(socket, reply, deadline, &reason))
            return giveUp(reason, why);
        replies.push_back(reply);
    }
    if (replies.size() > requests.size())
        return giveUp(QStringLiteral("the network helper answered what was not asked"), why);
    return true;
}
