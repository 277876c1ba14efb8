#include "RawNetworkServer.h"

#include "CWinPcap.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Reply;
using RawNetworkProtocol::Request;
using RawNetworkProtocol::Status;

namespace {

Reply withStatus(Status status, const QString& reason = QString())
{
    Reply reply;
    reply.status = status;
    reply.bytes = reason.toUtf8();
    return reply;
}

} // namespace

CaptureHandle* RawNetworkServer::find(std::uint32_t handle) const
{
    const auto found = m_handles.find(handle);
    return found == m_handles.end() ? nullptr : found->second.get();
}

Reply RawNetworkServer::open(const Request& request)
{
    if (m_handles.size() >= kMaxHandles)
        return withStatus(Status::Refused, QStringLiteral("too many adapters are open"));
    CaptureOpenError failure = CaptureOpenError::None;
    QString error;
    std::unique_ptr<CaptureHandle> handle =
        m_backend.open(QString::fromLocal8Bit(request.name), request.options, failure, error);
    if (!handle)
        return withStatus(failure == CaptureOpenError::NoPermission ? Status::NoPermission : Status::Failed,
                          error);
    Reply reply = withStatus(Status::Ok);
    reply.handle = m_nextHandle++;
    m_handles.emplace(reply.handle, std::move(handle));
    return reply;
}

Reply RawNetworkServer::send(const Request& request)
{
    CaptureHandle* handle = find(request.handle);
    if (!handle)
        return withStatus(Status::Refused, QStringLiteral("no such adapter handle"));
    if (!RawNetworkProtocol::isProgramFrame(request.frame))
        return withStatus(Status::Refused, QStringLiteral("not a frame of the lamp protocol"));
    const bool sent = handle->sendFrame(reinterpret_cast<const std::uint8_t*>(request.frame.constData()),
                                        request.frame.size());
    return withStatus(sent ? Status::Ok : Status::Failed);
}

Reply RawNetworkServer::read(const Request& request)
{
    CaptureHandle* handle = find(request.handle);
    if (!handle)
        return withStatus(Status::Refused, QStringLiteral("no such adapter handle"));
    const std::uint8_t* data = nullptr;
    std::size_t captured = 0;
    std::size_t wire = 0;
    const CaptureHandle::ReadResult result = handle->nextPacket(&data, &captured, &wire);
    if (result == CaptureHandle::ReadResult::Error)
        return withStatus(Status::Failed, QStringLiteral("the adapter cannot be read"));
    // Everything else on the wire stays here: the window sees controller replies only.
    if (result != CaptureHandle::ReadResult::Packet || !CWinPcap::isReply(data, captured, wire))
        return withStatus(Status::Timeout);
    Reply reply = withStatus(Status::Ok);
    reply.wireLength = std::uint32_t(wire);
    reply.bytes = QByteArray(reinterpret_cast<const char*>(data),
                             int(std::min(captured, RawNetworkProtocol::kMaxReplyBytes)));
    return reply;
}

Reply RawNetworkServer::askArp(const Request& request)
{
    ArpQuery query = request.arp;
    query.deviceName = QString::fromLocal8Bit(request.name);
    QByteArray mac;
    if (!m_backend.askArp(query, mac) || mac.size() < 6)
        return withStatus(Status::Failed);
    Reply reply = withStatus(Status::Ok);
    reply.bytes = mac.left(6);
    return reply;
}

QByteArray RawNetworkServer::answer(const QByteArray& message)
{
    Request request;
    QString why;
    if (!RawNetworkProtocol::decode(message, request, &why)) {
        // The kind of a refused request may itself be unknown; a refusal reads the same for all.
        return RawNetworkProtocol::encode(Kind::Close, withStatus(Status::Refused, why));
    }
    Reply reply;
    switch (request.kind) {
    case Kind::Open:
        reply = open(request);
        break;
    case Kind::Send:
        reply = send(request);
        break;
    case Kind::Read:
        reply = read(request);
        break;
    case Kind::Close:
        reply = withStatus(m_handles.erase(request.handle) ? Status::Ok : Status::Refused);
        break;
    case Kind::Arp:
        reply = askArp(request);
        break;
    }
    return RawNetworkProtocol::encode(request.kind, reply);
}

void RawNetworkServer::serve(int socket)
{
    QByteArray message(int(RawNetworkProtocol::kMaxMessage) + 1, '\0');
    for (;;) {
        const ssize_t got = ::recv(socket, message.data(), std::size_t(message.size()), MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return; // the window closed its end, or went
        // MSG_TRUNC gives a longer message's whole length; its cut first part is refused as too long.
        const QByteArray reply = answer(message.left(int(std::min<ssize_t>(got, message.size()))));
        ssize_t sent = -1;
        do
            sent = ::send(socket, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0)
            return;
    }
}
