#include "InstanceServer.h"

#include "PlatformLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool peerCredentials(int descriptor, ucred& credentials)
{
    socklen_t length = sizeof credentials;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
}

} // namespace

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent), m_retryTimer(new QTimer(this)), m_allowedUser(::geteuid())
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
        acceptConnections();
    });
}

InstanceServer::~InstanceServer()
{
    closeListener();
}

void InstanceServer::setRelay(QSet<std::uint32_t> accepted, Handler handler)
{
    accepted.remove(RelayProtocol::kShowYourself);
    m_accepted = std::move(accepted);
    m_handler = std::move(handler);
}

bool InstanceServer::listen(const QString& socketPath, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(socketPath, why);
        closeListener();
        return false;
    };
    closeListener();
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || std::size_t(native.size()) >= sizeof address.sun_path)
        return fail(QStringLiteral("the socket path is empty or too long"));
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    m_listenFd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!m_listenFd.valid())
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A stale socket of an ended instance; the caller holds the instance lock.
    ::unlink(native.constData());
    if (::bind(m_listenFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_socketPath = socketPath;
    // The folder already keeps others out; the socket itself is this user's only too.
    ::chmod(native.constData(), 0600);
    if (::listen(m_listenFd.get(), SOMAXCONN) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_notifier = new QSocketNotifier(m_listenFd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::closeListener()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_retryTimer->stop();
    m_listenFd.reset();
    if (!m_socketPath.isEmpty())
        ::unlink(QFile::encodeName(m_socketPath).constData());
    m_socketPath.clear();
}

QString InstanceServer::socketPath() const
{
    return m_socketPath;
}

void InstanceServer::acceptConnections()
{
    while (m_listenFd.valid() && !m_retryTimer->isActive()) {
        UniqueFd descriptor(::accept4(m_listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (descriptor.valid()) {
            takeConnection(std::move(descriptor));
            continue;
        }
        const int error = errno;
        switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that one connection is gone; the next may be waiting
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return;
        default:
            // EMFILE, ENFILE, ENOBUFS, ENOMEM: the waiting connection stays in the backlog
            // and the notifier would fire at once again; a pause lets descriptors come free.
            pauseAccepting(error);
            return;
        }
    }
}

void InstanceServer::pauseAccepting(int error)
{
    ++m_acceptFailures;
    qCWarning(lcInstance).noquote() << "instance socket: cannot accept a connection:"
                                    << QString::fromLocal8Bit(std::strerror(error)) << "- trying again in"
                                    << AcceptRetryMs << "ms";
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_retryTimer->start(AcceptRetryMs);
}

void InstanceServer::takeConnection(UniqueFd descriptor)
{
    ucred peer{};
    if (!peerCredentials(descriptor.get(), peer) || peer.uid != m_allowedUser) {
        ++m_refusedPeers;
        qCWarning(lcInstance) << "instance socket: connection from user" << peer.uid << "refused";
        return;
    }
    if (refuseOverLimit(peer.pid)) {
        ++m_refusedConnections;
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor.get(), QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        delete socket;
        return;
    }
    descriptor.release(); // the socket closes it from now on
    ++m_peerConnections[peer.pid];
    m_connections[socket].peer = peer.pid;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    // What a sender that went away sent and was not yet served is not served: nobody waits
    // for its answer.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        readRequests(socket);
}

bool InstanceServer::refuseOverLimit(pid_t peer)
{
    const int limit = connectionLimit();
    if (openConnections() >= limit) {
        if (!m_toldOfConnectionLimit) {
            m_toldOfConnectionLimit = true;
            qCWarning(lcInstance) << "instance socket:" << openConnections()
                                  << "connections are open, as many as are kept; further ones are refused";
        }
        return true;
    }
    const int held = m_peerConnections.value(peer);
    if (held < m_maxPerPeer)
        return false;
    if (!m_peersToldOfLimit.contains(peer)) {
        m_peersToldOfLimit.insert(peer);
        qCWarning(lcInstance) << "instance socket: process" << peer << "holds" << held
                              << "connections already; further ones are refused";
    }
    return true;
}

int InstanceServer::connectionLimit() const
{
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY)
        return m_maxConnections;
    const rlim_t quarter = std::max<rlim_t>(1, descriptors.rlim_cur / 4);
    return static_cast<int>(std::min(quarter, rlim_t(m_maxConnections)));
}

InstanceServer::Connection* InstanceServer::connectionOf(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    return it == m_connections.end() ? nullptr : &it->second;
}

bool InstanceServer::forget(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return false;
    const pid_t peer = it->second.peer;
    m_waitingRequests -= static_cast<int>(it->second.requests.size());
    m_connections.erase(it);
    m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), socket), m_ready.end());
    const auto held = m_peerConnections.find(peer);
    if (held != m_peerConnections.end() && --held.value() <= 0) {
        m_peerConnections.erase(held);
        m_peersToldOfLimit.remove(peer);
    }
    if (openConnections() < connectionLimit())
        m_toldOfConnectionLimit = false;
    return true;
}

void InstanceServer::dropSender(QLocalSocket* socket, const char* why)
{
    if (!forget(socket))
        return; // it went away by itself first
    ++m_droppedSenders;
    qCWarning(lcInstance).noquote()
        << QStringLiteral("instance socket: a sender %1; disconnected").arg(QLatin1String(why));
    socket->abort();
    socket->deleteLater();
}

void InstanceServer::readRequests(QLocalSocket* socket)
{
    // The bytes are taken at once and parsed into requests; the handlers run later, from the
    // event loop. A handler may run a nested event loop (a message box), and inside the
    // socket's own signal the socket could be deleted under it.
    const QByteArray chunk = socket->readAll();
    Connection* const known = connectionOf(socket);
    if (!known || known->malformed)
        return; // what an ended sender still sends is not served
    Connection& connection = *known;
    const QByteArray bytes = connection.partial.isEmpty() ? chunk : connection.partial + chunk;
    int offset = 0;
    for (;;) {
        RelayProtocol::Request request;
        const RelayProtocol::Parse parsed = RelayProtocol::readRequest(bytes, offset, request);
        if (parsed == RelayProtocol::Parse::NeedMore)
            break;
        if (parsed == RelayProtocol::Parse::Malformed) {
            connection.malformed = true;
            break;
        }
        connection.requests.push_back(request);
        ++m_waitingRequests;
    }
    connection.partial = connection.malformed ? QByteArray() : bytes.mid(offset);
    // Dropping senders closes their sockets: `connection` is not used past here.
    if (enforceBounds(socket))
        markReady(socket);
}

bool InstanceServer::enforceBounds(QLocalSocket* socket)
{
    const Connection* const connection = connectionOf(socket);
    if (!connection)
        return false;
    if (qint64(connection->requests.size()) * RelayProtocol::kRequestSize > MaxUnservedBytes) {
        dropSender(socket, "sent more than a connection may leave waiting for an answer");
        return false;
    }
    // Together the connections may hold no more than the bound: the one that holds the most
    // goes, which is never a sender of one request while a larger one waits.
    while (qint64(m_waitingRequests) * RelayProtocol::kRequestSize > m_maxWaitingBytes) {
        const auto largest =
            std::max_element(m_connections.begin(), m_connections.end(), [](const auto& a, const auto& b) {
                return a.second.requests.size() < b.second.requests.size();
            });
        QLocalSocket* dropped = largest->first;
        dropSender(dropped, "held the most of the requests that wait, which passed their bound");
        if (dropped == socket)
            return false;
    }
    return connectionOf(socket) != nullptr;
}

void InstanceServer::markReady(QLocalSocket* socket)
{
    Connection* const connection = connectionOf(socket);
    if (!connection || connection->ready || (connection->requests.empty() && !connection->malformed))
        return;
    connection->ready = true;
    m_ready.push_back(socket);
    queueDispatch();
}

void InstanceServer::queueDispatch()
{
    if (m_dispatchQueued)
        return;
    m_dispatchQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { dispatch(); }, Qt::QueuedConnection);
}

void InstanceServer::dispatch()
{
    m_dispatchQueued = false;
    // One request at a time: while a handler runs (its box open), the requests that arrive
    // wait, in order, and the running call serves them once the handler returns.
    if (m_serving) {
        answerActivations();
        return;
    }
    // A slice at a time: the event loop runs between slices, so that a close is never kept
    // waiting behind the requests of many senders.
    QElapsedTimer slice;
    slice.start();
    for (int served = 0; !m_ready.empty(); ++served) {
        if (served == ServeSliceRequests || slice.hasExpired(ServeSliceMs)) {
            queueDispatch();
            return;
        }
        serveNext();
    }
}

void InstanceServer::serveNext()
{
    QLocalSocket* const socket = m_ready.front();
    m_ready.pop_front();
    Connection* const connection = connectionOf(socket);
    if (!connection)
        return;
    connection->ready = false;
    if (connection->requests.empty()) {
        // Its "show yourself" requests may have been answered while a box was open.
        if (connection->malformed)
            answerMalformed(socket);
        return;
    }
    const RelayProtocol::Request request = connection->requests.front();
    connection->requests.pop_front();
    --m_waitingRequests;

    const QPointer<QLocalSocket> alive(socket);
    m_serving = socket;
    const RelayProtocol::Reply reply = handle(request);
    m_serving = nullptr;
    // A sender that went away (perhaps while the handler's box was open) gets no reply.
    if (!alive || !connectionOf(socket) || socket->state() != QLocalSocket::ConnectedState)
        return;
    if (sendReply(socket, reply))
        markReady(socket);
}

bool InstanceServer::sendReply(QLocalSocket* socket, const RelayProtocol::Reply& reply)
{
    constexpr qint64 unreadBound = MaxPendingReplies * RelayProtocol::kReplySize;
    socket->write(RelayProtocol::encodeReply(reply));
    // Hands what the socket buffer takes to the kernel, without blocking; a sender that has
    // gone makes it fail, and the socket ends (and its connection is forgotten) inside it.
    if (connectionOf(socket) && socket->bytesToWrite() > unreadBound)
        socket->flush();
    if (!connectionOf(socket))
        return false;
    if (socket->bytesToWrite() <= unreadBound)
        return true;
    dropSender(socket, "left too many replies unread");
    return false;
}

void InstanceServer::answerActivations()
{
    // The signal's receivers may run the event loop, where any of these senders may go.
    const std::vector<QPointer<QLocalSocket>> ready(m_ready.begin(), m_ready.end());
    for (const QPointer<QLocalSocket>& socket : ready) {
        if (!socket || socket == m_serving)
            continue;
        for (Connection* connection = connectionOf(socket);
             connection && !connection->requests.empty() &&
             connection->requests.front().message == RelayProtocol::kShowYourself;
             connection = socket ? connectionOf(socket) : nullptr) {
            connection->requests.pop_front();
            --m_waitingRequests;
            if (!sendReply(socket, {RelayProtocol::Status::Handled, 0}))
                break;
            emit activationRequested();
        }
    }
}

void InstanceServer::answerMalformed(QLocalSocket* socket)
{
    // Every whole request before the malformed frame was answered; nothing after it is served.
    if (!sendReply(socket, {RelayProtocol::Status::BadRequest, 0}))
        return;
    forget(socket);
    socket->disconnectFromServer();
}

RelayProtocol::Reply InstanceServer::handle(const RelayProtocol::Request& request)
{
    if (request.message == RelayProtocol::kShowYourself) {
        emit activationRequested();
        return {RelayProtocol::Status::Handled, 0};
    }
    if (!m_handler || !m_accepted.contains(request.message))
        return {RelayProtocol::Status::Refused, 0};
    // A copy runs: the handler's owner may take the relay away while it runs (a close during
    // its box), which must not destroy the function being run.
    const Handler handler = m_handler;
    return {RelayProtocol::Status::Handled, handler(request.message, request.first, request.second)};
}
