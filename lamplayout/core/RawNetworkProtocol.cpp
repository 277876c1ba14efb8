/*
 * Turns the window's requests to the network helper, and the helper's replies, into messages and
 * back. A request opens with its kind byte and a reply with its status byte; the rest are
 * little-endian integers, fixed address arrays and length-prefixed names, in an order set by the
 * kind. Decoding goes through Reader and refuses, with a reason, any message that is not used up
 * exactly or holds a value out of range. A reply is decoded against the kind of request it
 * answers. isProgramPayload recognises the payload shapes of OnlineFrames and BoxFrames by their
 * lengths and length fields.
 */
#include "RawNetworkProtocol.h"

#include "BoxFrames.h"
#include "OnlineFrames.h"

#include <algorithm>
#include <cstring>

namespace RawNetworkProtocol {

namespace {

constexpr int kMaxName = 15; // an interface name without its NUL

void putU8(QByteArray& out, std::uint32_t value)
{
    out.append(char(value & 0xff));
}

// Little-endian: putU32 of 0x12345678 appends 0x78, 0x56, 0x34, 0x12.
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

template <std::size_t N> void putBytes(QByteArray& out, const std::array<std::uint8_t, N>& bytes)
{
    out.append(reinterpret_cast<const char*>(bytes.data()), int(N));
}

// One length byte, then the bytes without a terminator; Reader::name takes back only 1 to kMaxName
// bytes with no NUL.
void putName(QByteArray& out, const QByteArray& name)
{
    putU8(out, std::uint32_t(name.size()));
    out.append(name);
}

// Reads fields in order; once a read goes past the end every later read fails too.
class Reader
{
public:
    Reader(const char* bytes, std::size_t size)
        : m_bytes(reinterpret_cast<const std::uint8_t*>(bytes)), m_size(size)
    {
    }

    // A read past the end leaves m_at unchanged but clears m_ok, so atEnd() is false for the rest
    // of the message.
    bool u8(std::uint32_t& value)
    {
        if (m_at + 1 > m_size)
            return fail();
        value = m_bytes[m_at++];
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
    template <std::size_t N> bool array(std::array<std::uint8_t, N>& out)
    {
        if (m_at + N > m_size)
            return fail();
        std::copy_n(m_bytes + m_at, N, out.begin());
        m_at += N;
        return true;
    }
    bool name(QByteArray& out)
    {
        std::uint32_t length = 0;
        // A zero length, a length over kMaxName or one running past the message fails. So does a
        // NUL inside the name, which goes through fail() so that atEnd() fails too.
        if (!u8(length) || length < 1 || int(length) > kMaxName || m_at + length > m_size)
            return fail();
        out = QByteArray(reinterpret_cast<const char*>(m_bytes + m_at), int(length));
        m_at += length;
        return !out.contains('\0') || fail();
    }
    // What is left, taken whole.
    const std::uint8_t* rest(std::size_t& size)
    {
        // Moves to the end, so atEnd() then holds unless an earlier read failed.
        const std::uint8_t* from = m_bytes + m_at;
        size = m_size - m_at;
        m_at = m_size;
        return from;
    }
    QByteArray restBytes()
    {
        std::size_t size = 0;
        const std::uint8_t* from = rest(size);
        return QByteArray(reinterpret_cast<const char*>(from), int(size));
    }
    bool atEnd() const { return m_ok && m_at == m_size; }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};

bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

bool decodeBody(Reader& in, Request& request)
{
    // Waits travel as 16 bits, so at most 65535 ms. An Arp wait is bounded here and a Probe wait
    // in decode().
    std::uint32_t wait = 0;
    switch (request.kind) {
    case Kind::Open:
        return in.name(request.name);
    case Kind::Send: {
        if (!in.u32(request.handle) || !in.array(request.destinationMac))
            return false;
        std::size_t size = 0;
        const std::uint8_t* entries = in.rest(size);
        // The payload entries are the rest of the message, and at least one is required.
        return PayloadEntries::read(entries, size, request.payloads) && !request.payloads.isEmpty();
    }
    case Kind::Probe:
        if (!in.u32(request.handle) || !in.array(request.destinationMac) || !in.u16(wait))
            return false;
        request.waitMs = int(wait);
        return true;
    case Kind::Close:
        return in.u32(request.handle);
    case Kind::Arp:
        if (!in.u32(request.handle) || !in.array(request.target) || !in.u16(wait))
            return false;
        request.waitMs = int(wait);
        return int(wait) <= kMaxArpWaitMs;
    }
    return false;
}

bool statusFits(Kind kind, Status status)
{
    // NoPermission can only answer Open, and Timeout only Probe; decode() refuses a reply whose
    // status does not fit its request.
    switch (status) {
    case Status::Ok:
    case Status::Failed:
    case Status::Refused:
        return true;
    case Status::NoPermission:
        return kind == Kind::Open;
    case Status::Timeout:
        return kind == Kind::Probe;
    }
    return false;
}

// A payload in the online sub-controller's envelope: its head, command and tail.
bool isEnvelope(const std::uint8_t* p, std::size_t length, std::uint8_t command)
{
    static const std::uint8_t head[4] = {0xaa, 0xbb, 0x06, 0x05};
    static const std::uint8_t tail[4] = {0xaa, 0xbb, 0xcc, 0xdd};
    // Nine bytes at least: four of head, the command at offset 4, and four of tail.
    return length >= 9 && std::memcmp(p, head, 4) == 0 && p[4] == command &&
           std::memcmp(p + length - 4, tail, 4) == 0;
}

std::size_t be16(const std::uint8_t* at)
{
    // Big-endian, unlike the protocol's own fields: 0x01 0x2c gives 300.
    return std::size_t(at[0]) << 8 | at[1];
}

template <std::size_t N>
bool isExactly(const std::uint8_t* p, std::size_t length, const std::array<std::uint8_t, N>& frame)
{
    return length == N && std::memcmp(p, frame.data(), N) == 0;
}

bool isPortTable(const std::uint8_t* p, std::size_t length)
{
    // The body length at bytes 5–6 must hold 1 to kPortsPerTableFrame whole entries. The payload
    // must be exactly 7 head bytes, the body and 4 tail bytes, and this is checked before any
    // entry is read.
    const std::size_t body = be16(p + 5);
    const std::size_t ports = body / OnlineFrames::kPortEntrySize;
    if (body % OnlineFrames::kPortEntrySize != 0 || ports < 1 ||
        ports > std::size_t(OnlineFrames::kPortsPerTableFrame) || length != 7 + body + 4)
        return false;
    for (const std::uint8_t* e = p + 7; e < p + 7 + body; e += OnlineFrames::kPortEntrySize) {
        // Each entry's byte count at offset 2 must be that of an RGB or an RGBW port, and bytes 9
        // to 12 must hold fixed values.
        const std::size_t portBytes = be16(e + 2);
        if ((portBytes != OnlineFrames::kRgbPortBytes && portBytes != OnlineFrames::kRgbwPortBytes) ||
            e[9] != 8 || e[10] != 0 || (e[11] != 0x01 && e[11] != 0x81) || e[12] != 0x74)
            return false;
    }
    return true;
}

bool isPixelData(const std::uint8_t* p, std::size_t length)
{
    constexpr std::size_t kMinBody = 50;
    // The chunk length sits at bytes 7–8, and the body is 9 bytes plus the chunk but never under
    // 50. A chunk of 10 gives a body of 50, a 54-byte payload and zeros in bytes 19 to 49; a chunk
    // of 100 gives 109 and 113.
    const std::size_t chunk = be16(p + 7);
    const std::size_t body = std::max(9 + chunk, kMinBody);
    if (chunk < 1 || chunk > OnlineFrames::kChunkSize || length != body + 4)
        return false;
    // The padding of a short chunk is zero.
    return std::all_of(p + 9 + chunk, p + body, [](std::uint8_t b) { return b == 0; });
}

bool isBoxFrame(const std::uint8_t* p, std::size_t length)
{
    static const std::uint8_t head[6] = {'g', 'i', 'c', 'o', 0xaa, 0x03};
    constexpr std::uint8_t kLargestChipCode = 31;
    // The field at byte 10 holds the length less 16, and the one four bytes from the end holds the
    // length less 6, so a 40-byte frame carries 24 and 34.
    return length >= BoxFrames::kMinLength && length <= BoxFrames::kMaxLength &&
           std::memcmp(p, head, 6) == 0 && p[6] <= kLargestChipCode && p[7] == 0x01 &&
           be16(p + 10) == length - 16 && be16(p + length - 4) == length - 6 && p[length - 2] == 0xcc &&
           p[length - 1] == 0xdd;
}

} // namespace

QByteArray encode(const Request& request)
{
    if (request.kind == Kind::Send)
        return encodeSendHead(request.handle, request.destinationMac) +
               QByteArray(reinterpret_cast<const char*>(request.payloads.data()),
                          int(request.payloads.size()));
    QByteArray out;
    putU8(out, std::uint32_t(request.kind));
    switch (request.kind) {
    case Kind::Open:
        putName(out, request.name);
        break;
    case Kind::Probe:
        putU32(out, request.handle);
        putBytes(out, request.destinationMac);
        putU16(out, std::uint32_t(request.waitMs));
        break;
    case Kind::Close:
        putU32(out, request.handle);
        break;
    case Kind::Arp:
        putU32(out, request.handle);
        putBytes(out, request.target);
        putU16(out, std::uint32_t(request.waitMs));
        break;
    case Kind::Send:
        break;
    }
    return out;
}

// Lets a caller send this head with a body held elsewhere, as RawNetworkHelper::Message does,
// without copying the payloads.
QByteArray encodeSendHead(std::uint32_t handle, const UdpFrameEncoder::Mac& destination)
{
    QByteArray out;
    putU8(out, std::uint32_t(Kind::Send));
    putU32(out, handle);
    putBytes(out, destination);
    return out;
}

bool decode(const char* message, std::size_t size, Request& request, QString* why)
{
    if (size > kMaxMessage)
        return refuse(why, QStringLiteral("a request of %1 bytes is longer than any").arg(size));
    if (size == 0)
        return refuse(why, QStringLiteral("an empty request"));
    Reader in(message, size);
    std::uint32_t kind = 0;
    // The kind must lie between Open and Arp in value. The request is reset before its body is
    // read, so no field of an earlier request survives.
    if (!in.u8(kind) || kind < std::uint32_t(Kind::Open) || kind > std::uint32_t(Kind::Arp))
        return refuse(why, QStringLiteral("a request of an unknown kind"));
    request = Request();
    request.kind = Kind(kind);
    if (!decodeBody(in, request) || !in.atEnd())
        return refuse(why, QStringLiteral("a malformed request of kind %1").arg(kind));
    // A probe must wait 1 to kMaxReplyWaitMs ms, whereas an Arp ask may wait 0.
    if (request.kind == Kind::Probe && (request.waitMs < 1 || request.waitMs > kMaxReplyWaitMs))
        return refuse(
            why,
            QStringLiteral("a probe waiting %1 ms, not 1 to %2").arg(request.waitMs).arg(kMaxReplyWaitMs));
    return true;
}

bool decode(const QByteArray& message, Request& request, QString* why)
{
    return decode(message.constData(), std::size_t(message.size()), request, why);
}

QByteArray encode(Kind kind, const Reply& reply)
{
    QByteArray out;
    putU8(out, std::uint32_t(reply.status));
    // A send's Ok or Failed reply carries only its count and never a reason.
    if (kind == Kind::Send && (reply.status == Status::Ok || reply.status == Status::Failed)) {
        putU32(out, reply.count);
        return out;
    }
    // Any other failure carries a reason cut to kMaxReason bytes; Timeout carries none.
    if (reply.status != Status::Ok) {
        if (reply.status != Status::Timeout)
            out.append(reply.bytes.left(kMaxReason));
        return out;
    }
    switch (kind) {
    case Kind::Open:
        // After the status come the 4-byte handle, the hardware and IPv4 address arrays, and a 0
        // or 1 flag.
        putU32(out, reply.handle);
        putBytes(out, reply.addresses.mac);
        putBytes(out, reply.addresses.ipv4);
        putU8(out, reply.addresses.hasIpv4 ? 1 : 0);
        break;
    case Kind::Probe:
        // Cut or zero-padded to exactly kReplyBytes, and an ARP answer to 6, the lengths decode()
        // requires.
        out.append(reply.bytes.left(int(kReplyBytes)).leftJustified(int(kReplyBytes), '\0'));
        break;
    case Kind::Arp:
        out.append(reply.bytes.left(6).leftJustified(6, '\0'));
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
    Reader in(message.constData(), std::size_t(message.size()));
    std::uint32_t status = 0;
    // Values above Refused are unknown, and so is a status that does not fit the kind.
    if (!in.u8(status) || status > std::uint32_t(Status::Refused) || !statusFits(kind, Status(status)))
        return refuse(why, QStringLiteral("the network helper gave an unknown answer"));
    reply.status = Status(status);
    bool fits = true;
    if (kind == Kind::Send && (reply.status == Status::Ok || reply.status == Status::Failed)) {
        fits = in.u32(reply.count);
    } else if (reply.status != Status::Ok) {
        reply.bytes = in.restBytes();
        // A reason longer than kMaxReason, or any bytes after a Timeout, makes the reply
        // malformed.
        fits = reply.bytes.size() <= kMaxReason && (reply.status != Status::Timeout || reply.bytes.isEmpty());
    } else if (kind == Kind::Open) {
        std::uint32_t hasIpv4 = 0;
        fits = in.u32(reply.handle) && in.array(reply.addresses.mac) && in.array(reply.addresses.ipv4) &&
               in.u8(hasIpv4) && hasIpv4 <= 1;
        reply.addresses.hasIpv4 = hasIpv4 == 1;
    } else if (kind == Kind::Probe || kind == Kind::Arp) {
        reply.bytes = in.restBytes();
        fits = std::size_t(reply.bytes.size()) == (kind == Kind::Arp ? 6 : kReplyBytes);
    }
    // A Close answered Ok must end right after its status byte.
    if (!fits || !in.atEnd())
        return refuse(why, QStringLiteral("the network helper gave a malformed answer"));
    return true;
}

bool isProgramPayload(const std::uint8_t* p, std::size_t length)
{
    // A first byte 'g' with 6 bytes or more is judged only as a box frame. Anything else needs 9
    // to kMaxPayload bytes and is told apart by its command byte.
    if (length >= 6 && p[0] == 'g')
        return isBoxFrame(p, length);
    if (length < 9 || length > UdpFrameEncoder::kMaxPayload)
        return false;
    switch (p[4]) {
    case OnlineFrames::kStart:
        // Start and probe frames must equal the fixed frames byte for byte.
        return isExactly(p, length, OnlineFrames::startCommand());
    case OnlineFrames::kProbe:
        return isExactly(p, length, OnlineFrames::probe());
    case OnlineFrames::kPortTable:
        return isEnvelope(p, length, OnlineFrames::kPortTable) && isPortTable(p, length);
    case OnlineFrames::kPixelData:
        return isEnvelope(p, length, OnlineFrames::kPixelData) && isPixelData(p, length);
    case OnlineFrames::kGamma:
        // Gamma is recognised only by its fixed length and its envelope.
        return length == OnlineFrames::kGammaLength && isEnvelope(p, length, OnlineFrames::kGamma);
    default:
        return false;
    }
}

} // namespace RawNetworkProtocol
