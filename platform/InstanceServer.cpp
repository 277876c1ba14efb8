#include "InstanceServer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtDebug>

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
