#include "InstanceServer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtDebug>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kBufferProperty = "relayBuffer";

bool peerUser(qintptr descriptor, uid_t& user)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    user = credentials.uid;
    return true;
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
    : QObject(parent), m_server(new QLocalServer(this)), m_allowedUser(::geteuid())
{
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

void InstanceServer::setRelay(QSet<std::uint32_t> accepted, Handler handler)
{
    accepted.remove(RelayProtocol::kShowYourself);
    m_accepted = std::move(accepted);
    m_handler = std::move(handler);
}

bool InstanceServer::listen(const QString& socketPath, QString* error)
{
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    // The folder already keeps others out; the socket itself is this user's only too.
    ::chmod(QFile::encodeName(socketPath).constData(), 0600);
    return true;
}

QString InstanceServer::socketPath() const
{
    return m_server->fullServerName();
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        uid_t user = 0;
        if (!peerUser(socket->socketDescriptor(), user) || user != m_allowedUser) {
            ++m_refusedPeers;
            qWarning() << "instance socket: connection from user" << user << "refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readRequests(socket);
    }
}

void InstanceServer::readRequests(QLocalSocket* socket)
{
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
        m_waiting.erase(waiting);
        ++m_droppedSenders;
        qWarning() << "instance socket: a sender sent more than" << MaxUnservedBytes
                   << "bytes that wait for an answer; disconnected";
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!m_dispatchQueued) {
        m_dispatchQueued = true;
        QMetaObject::invokeMethod(this, [this] { dispatch(); }, Qt::QueuedConnection);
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
        RelayProtocol::Request request;
        const RelayProtocol::Parse parsed = RelayProtocol::takeRequest(buffer, request);
        if (parsed == RelayProtocol::Parse::NeedMore)
            break;
        if (parsed == RelayProtocol::Parse::Malformed) {
            if (socket) {
                socket->write(RelayProtocol::encodeReply({RelayProtocol::Status::BadRequest, 0}));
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
            ++m_droppedSenders;
            qWarning() << "instance socket: a sender left more than" << MaxPendingReplies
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
