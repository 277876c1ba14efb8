#include "RawNetworkProtocol.h"

#include "UdpFrameEncoder.h"

namespace RawNetworkProtocol {

namespace {

constexpr int kMaxName = 15;     // an interface name without its NUL
constexpr int kMaxReason = 1000; // the text of a failure

void putU8(QByteArray& out, std::uint32_t value)
{
    out.append(char(value & 0xff));
}

void putU16(QByteArray& out, std::uint32_t value)
{
    putU8(out, value);
    putU8(out, value >> 8);
}

void putU32(QByteArray& out, std::uint32_t value)
{
    putU16(out, value);
    putU16(out, value >> 16);
}

void putName(QByteArray& out, const QByteArray& name)
{
    putU8(out, std::uint32_t(name.size()));
    out.append(name);
}

// Reads fields in order; once a read goes past the end every later read fails too.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool u8(std::uint32_t& value)
    {
        if (m_at + 1 > m_bytes.size())
            return fail();
        value = std::uint8_t(m_bytes.at(m_at++));
        return true;
    }
    bool u16(std::uint32_t& value)
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!u8(low) || !u8(high))
            return false;
        value = low | high << 8;
        return true;
    }
    bool u32(std::uint32_t& value)
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!u16(low) || !u16(high))
            return false;
        value = low | high << 16;
        return true;
    }
    bool bytes(int count, QByteArray& out)
    {
        if (count < 0 || m_at + count > m_bytes.size())
            return fail();
        out = m_bytes.mid(m_at, count);
        m_at += count;
        return true;
    }
    bool ipv4(std::array<std::uint8_t, 4>& out)
    {
        QByteArray four;
        if (!bytes(4, four))
            return false;
        for (int i = 0; i < 4; ++i)
            out[std::size_t(i)] = std::uint8_t(four.at(i));
        return true;
    }
    bool name(QByteArray& out)
    {
        std::uint32_t length = 0;
        return u8(length) && length >= 1 && int(length) <= kMaxName && bytes(int(length), out) &&
               !out.contains('\0');
    }
    QByteArray rest()
    {
        const QByteArray out = m_bytes.mid(m_at);
        m_at = m_bytes.size();
        return out;
    }
    bool atEnd() const { return m_ok && m_at == m_bytes.size(); }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }

    const QByteArray& m_bytes;
    int m_at = 0;
    bool m_ok = true;
};

bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

bool decodeOpen(Reader& in, Request& request)
{
    std::uint32_t promiscuous = 0;
    std::uint32_t snapLength = 0;
    std::uint32_t timeout = 0;
    if (!in.u8(promiscuous) || !in.u16(snapLength) || !in.u16(timeout) || !in.name(request.name))
        return false;
    request.options.promiscuous = promiscuous != 0;
    request.options.snapLength = int(snapLength);
    request.options.readTimeoutMs = int(timeout);
    return promiscuous <= 1 && snapLength >= 64 && timeout >= 1 && timeout <= 1000;
}

bool decodeArp(Reader& in, Request& request)
{
    std::uint32_t timeout = 0;
    if (!in.ipv4(request.arp.sourceIp) || !in.ipv4(request.arp.targetIp) || !in.u16(timeout) ||
        !in.name(request.name))
        return false;
    request.arp.timeoutMs = int(timeout);
    return timeout >= 1 && int(timeout) <= kMaxArpTimeoutMs;
}

bool decodeBody(Reader& in, Request& request)
{
    switch (request.kind) {
    case Kind::Open:
        return decodeOpen(in, request);
    case Kind::Send: {
        if (!in.u32(request.handle))
            return false;
        request.frame = in.rest();
        return std::size_t(request.frame.size()) >= UdpFrameEncoder::kHeaderSize &&
               std::size_t(request.frame.size()) <= UdpFrameEncoder::kFrameBufferSize;
    }
    case Kind::Read:
    case Kind::Close:
        return in.u32(request.handle);
    case Kind::Arp:
        return decodeArp(in, request);
    }
    return false;
}

bool statusFits(Kind kind, Status status)
{
    switch (status) {
    case Status::Ok:
    case Status::Failed:
    case Status::Refused:
        return true;
    case Status::NoPermission:
        return kind == Kind::Open;
    case Status::Timeout:
        return kind == Kind::Read;
    }
    return false;
}

} // namespace

QByteArray encode(const Request& request)
{
    QByteArray out;
    putU8(out, std::uint32_t(request.kind));
    switch (request.kind) {
    case Kind::Open:
        putU8(out, request.options.promiscuous ? 1 : 0);
        putU16(out, std::uint32_t(request.options.snapLength));
        putU16(out, std::uint32_t(request.options.readTimeoutMs));
        putName(out, request.name);
        break;
    case Kind::Send:
        putU32(out, request.handle);
        out.append(request.frame);
        break;
    case Kind::Read:
    case Kind::Close:
        putU32(out, request.handle);
        break;
    case Kind::Arp:
        out.append(reinterpret_cast<const char*>(request.arp.sourceIp.data()), 4);
        out.append(reinterpret_cast<const char*>(request.arp.targetIp.data()), 4);
        putU16(out, std::uint32_t(request.arp.timeoutMs));
        putName(out, request.name);
        break;
    }
    return out;
}

bool decode(const QByteArray& message, Request& request, QString* why)
{
    if (std::size_t(message.size()) > kMaxMessage)
        return refuse(why, QStringLiteral("a request of %1 bytes is longer than any").arg(message.size()));
    Reader in(message);
    std::uint32_t kind = 0;
    if (!in.u8(kind) || kind < std::uint32_t(Kind::Open) || kind > std::uint32_t(Kind::Arp))
        return refuse(why, QStringLiteral("a request of an unknown kind"));
    request = Request();
    request.kind = Kind(kind);
    if (!decodeBody(in, request) || !in.atEnd())
        return refuse(why, QStringLiteral("a malformed request of kind %1").arg(kind));
    return true;
}

QByteArray encode(Kind kind, const Reply& reply)
{
    QByteArray out;
    putU8(out, std::uint32_t(reply.status));
    if (reply.status != Status::Ok) {
        if (reply.status != Status::Timeout)
            out.append(reply.bytes.left(kMaxReason));
        return out;
    }
    switch (kind) {
    case Kind::Open:
        putU32(out, reply.handle);
        break;
    case Kind::Read:
        putU32(out, reply.wireLength);
        out.append(reply.bytes.left(int(kMaxReplyBytes)));
        break;
    case Kind::Arp:
        out.append(reply.bytes.left(6));
        break;
    case Kind::Send:
    case Kind::Close:
        break;
    }
    return out;
}

bool decode(Kind kind, const QByteArray& message, Reply& reply, QString* why)
{
    reply = Reply();
    Reader in(message);
    std::uint32_t status = 0;
    if (!in.u8(status) || status > std::uint32_t(Status::Refused) || !statusFits(kind, Status(status)))
        return refuse(why, QStringLiteral("the network helper gave an unknown answer"));
    reply.status = Status(status);
    bool fits = true;
    if (reply.status != Status::Ok) {
        reply.bytes = in.rest();
        fits = reply.bytes.size() <= kMaxReason && (reply.status != Status::Timeout || reply.bytes.isEmpty());
    } else if (kind == Kind::Open) {
        fits = in.u32(reply.handle);
    } else if (kind == Kind::Read) {
        fits = in.u32(reply.wireLength);
        reply.bytes = in.rest();
        fits = fits && !reply.bytes.isEmpty() && std::size_t(reply.bytes.size()) <= kMaxReplyBytes;
    } else if (kind == Kind::Arp) {
        fits = in.bytes(6, reply.bytes);
    }
    if (!fits || !in.atEnd())
        return refuse(why, QStringLiteral("the network helper gave a malformed answer"));
    return true;
}

bool isProgramFrame(const QByteArray& frame)
{
    const std::size_t size = std::size_t(frame.size());
    if (size < UdpFrameEncoder::kHeaderSize || size > UdpFrameEncoder::kFrameBufferSize)
        return false;
    const auto* f = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const auto be16 = [f](std::size_t at) { return std::size_t(f[at] << 8 | f[at + 1]); };
    return be16(12) == 0x0800 && f[14] == 0x45 && f[23] == 17 && be16(16) == size - 14 &&
           be16(34) == UdpFrameEncoder::kUdpPort && be16(36) == UdpFrameEncoder::kUdpPort &&
           be16(38) == size - 34;
}

} // namespace RawNetworkProtocol
