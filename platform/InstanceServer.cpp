#include "InstanceServer.h"

#include "PlatformLog.h"

#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* kBufferProperty = "relayBuffer";
// Set on a sender whose connection the server ended (a malformed frame, too much unserved).
const char* kEndedProperty = "relayEnded";

bool peerCredentials(int descriptor, ucred& credentials)
{
    socklen_t length = sizeof credentials;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
}

bool tooManyPending(QLocalSocket* socket)
{
    constexpr qint64 cap = InstanceServer::MaxPendingReplies * RelayProtocol::kReplySize;
    if (socket->bytesToWrite() <= cap)
        return false;
    socket->flush(); // hands what the socket buffer takes to the kernel, without blocking
    return socket->bytesToWrite() > cap;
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
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A stale socket of an ended instance; the caller holds the instance lock.
    ::unlink(native.constData());
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_socketPath = socketPath;
    // The folder already keeps others out; the socket itself is this user's only too.
    ::chmod(native.constData(), 0600);
    if (::listen(m_listenFd, SOMAXCONN) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::closeListener()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_retryTimer->stop();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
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
    while (m_listenFd >= 0 && !m_retryTimer->isActive()) {
        const int descriptor = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            takeConnection(descriptor);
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

void InstanceServer::takeConnection(int descriptor)
{
    ucred peer{};
    if (!peerCredentials(descriptor, peer) || peer.uid != m_allowedUser) {
        ++m_refusedPeers;
        qCWarning(lcInstance) << "instance socket: connection from user" << peer.uid << "refused";
        ::close(descriptor);
        return;
    }
    const pid_t pid = peer.pid;
    int& held = m_peerConnections[pid];
    if (held >= m_maxPerPeer) {
        ++m_refusedConnections;
        if (!m_peersToldOfLimit.contains(pid)) {
            m_peersToldOfLimit.insert(pid);
            qCWarning(lcInstance) << "instance socket: process" << pid << "holds" << held
                                  << "connections already; further ones are refused";
        }
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    ++held;
    connect(socket, &QObject::destroyed, this, [this, pid] {
        auto it = m_peerConnections.find(pid);
        if (it != m_peerConnections.end() && --it.value() <= 0) {
            m_peerConnections.erase(it);
            m_peersToldOfLimit.remove(pid);
        }
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        readRequests(socket);
}

void InstanceServer::readRequests(QLocalSocket* socket)
{
    if (socket->property(kEndedProperty).toBool()) {
        socket->readAll(); // what an ended sender still sends is not served
        return;
    }
    // The bytes are taken at once, so the requests of a sender that writes and goes away
    // are still handled; the handlers run later, from the event loop. A handler may run a
    // nested event loop (a message box), and inside the socket's own signal the socket
    // could be deleted under it.
    auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                [socket](const Waiting& w) { return w.socket == socket; });
    if (waiting == m_waiting.end()) {
        m_waiting.push_back({socket, socket->property(kBufferProperty).toByteArray()});
        socket->setProperty(kBufferProperty, QByteArray());
        waiting = std::prev(m_waiting.end());
    }
    waiting->bytes += socket->readAll();
    if (waiting->bytes.size() > MaxUnservedBytes) {
        endSender(socket);
        ++m_droppedSenders;
        qCWarning(lcInstance) << "instance socket: a sender sent more than" << MaxUnservedBytes
                              << "bytes that wait for an answer; disconnected";
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!m_dispatchQueued) {
        m_dispatchQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { dispatch(); }, Qt::QueuedConnection);
    }
}

void InstanceServer::dispatch()
{
    m_dispatchQueued = false;
    // One request at a time: while a handler runs (its box open), the requests that arrive
    // wait, in order, and the running call serves them once the handler returns.
    if (m_dispatching)
        return;
    m_dispatching = true;
    while (!m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        serve(next);
    }
    m_dispatching = false;
}

void InstanceServer::serve(Waiting& waiting)
{
    const QPointer<QLocalSocket>& socket = waiting.socket;
    QByteArray& buffer = waiting.bytes;
    for (;;) {
        // A handler's box may have let the server end this sender meanwhile.
        if (socket && socket->property(kEndedProperty).toBool())
            return;
        RelayProtocol::Request request;
        const RelayProtocol::Parse parsed = RelayProtocol::takeRequest(buffer, request);
        if (parsed == RelayProtocol::Parse::NeedMore)
            break;
        if (parsed == RelayProtocol::Parse::Malformed) {
            if (socket) {
                socket->write(RelayProtocol::encodeReply({RelayProtocol::Status::BadRequest, 0}));
                endSender(socket);
                socket->disconnectFromServer();
            }
            return;
        }
        const RelayProtocol::Reply reply = handle(request);
        // A sender that went away (perhaps while the handler's box was open) gets no reply.
        if (!socket || socket->state() != QLocalSocket::ConnectedState)
            continue;
        socket->write(RelayProtocol::encodeReply(reply));
        if (tooManyPending(socket)) {
            endSender(socket);
            ++m_droppedSenders;
            qCWarning(lcInstance) << "instance socket: a sender left more than" << MaxPendingReplies
                                  << "replies unread; disconnected";
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
    if (!socket || buffer.isEmpty())
        return;
    // The start of an incomplete request goes before what the sender sends next.
    const auto later = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&socket](const Waiting& w) { return w.socket == socket; });
    if (later != m_waiting.end())
        later->bytes.prepend(buffer);
    else
        socket->setProperty(kBufferProperty, buffer);
}

void InstanceServer::endSender(QLocalSocket* socket)
{
    socket->setProperty(kEndedProperty, true);
    socket->setProperty(kBufferProperty, QByteArray());
    // Bytes it sent while a handler's box was open wait in their own entry.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [socket](const Waiting& w) { return w.socket == socket; }),
                    m_waiting.end());
}

RelayProtocol::Reply InstanceServer::handle(const RelayProtocol::Request& request)
{
    if (request.message == RelayProtocol::kShowYourself) {
        emit activationRequested();
        return {RelayProtocol::Status::Handled, 0};
    }
    if (!m_handler || !m_accepted.contains(request.message))
        return {RelayProtocol::Status::Refused, 0};
    return {RelayProtocol::Status::Handled, m_handler(request.message, request.first, request.second)};
}
