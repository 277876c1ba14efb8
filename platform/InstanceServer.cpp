#include "InstanceServer.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* kBufferProperty = "relayBuffer";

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
    qWarning().noquote() << "instance socket: cannot accept a connection:" << QString::fromLocal8Bit(std::strerror(error))
                         << "- trying again in" << AcceptRetryMs << "ms";
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_retryTimer->start(AcceptRetryMs);
}

void InstanceServer::takeConnection(int descriptor)
{
    ucred peer{};
    if (!peerCredentials(descriptor, peer) || peer.uid != m_allowedUser) {
        ++m_refusedPeers;
        qWarning() << "instance socket: connection from user" << peer.uid << "refused";
        ::close(descriptor);
        return;
    }
    const pid_t pid = peer.pid;
    int& held = m_peerConnections[pid];
    if (held >= m_maxPerPeer) {
        ++m_refusedConnections;
        if (!m_peersToldOfLimit.contains(pid)) {
            m_peersToldOfLimit.insert(pid);
            qWarning() << "instance socket: process" << pid << "holds" << held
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
    // Bytes of an incomplete request wait with the socket for the rest.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        RelayProtocol::Request request;
        const RelayProtocol::Parse parsed = RelayProtocol::takeRequest(buffer, request);
        if (parsed == RelayProtocol::Parse::NeedMore)
            break;
        if (parsed == RelayProtocol::Parse::Malformed) {
            socket->write(RelayProtocol::encodeReply({RelayProtocol::Status::BadRequest, 0}));
            socket->disconnectFromServer();
            return;
        }
        socket->write(RelayProtocol::encodeReply(handle(request)));
        if (tooManyPending(socket)) {
            ++m_droppedSenders;
            qWarning() << "instance socket: a sender left more than" << MaxPendingReplies
                       << "replies unread; disconnected";
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
    socket->setProperty(kBufferProperty, buffer);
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
