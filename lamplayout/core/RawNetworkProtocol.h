#pragma once

#include "CaptureBackend.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The messages between the program's window and its network helper: one request, one reply,
// each a datagram of a SOCK_SEQPACKET socket pair. Requests start with their kind, replies
// with their status; integers are little-endian; names are an adapter's name in the system's
// 8-bit encoding (1 to 15 bytes, no NUL). Every decoder checks every length and value and
// refuses, with a reason, what does not fit. Pure functions; any thread.
namespace RawNetworkProtocol {

// No message is longer: the largest is a send request of the largest frame.
constexpr std::size_t kMaxMessage = 2048;
// The most bytes of a received controller reply that are passed back (its wire length is at most 90).
constexpr std::size_t kMaxReplyBytes = 90;
// The longest an ARP request may be waited for.
constexpr int kMaxArpTimeoutMs = 5000;

enum class Kind : std::uint8_t
{
    Open = 1,  // open an adapter: handle
    Send = 2,  // send one of the program's frames on a handle
    Read = 3,  // read the next packet of a handle; only controller replies come back
    Close = 4, // close a handle
    Arp = 5,   // ask an ARP query on an adapter
};

struct Request
{
    Kind kind = Kind::Open;
    std::uint32_t handle = 0;   // Send, Read, Close
    QByteArray name;            // Open, Arp
    CaptureOpenOptions options; // Open
    QByteArray frame;           // Send
    ArpQuery arp;               // Arp (its device name travels in `name`)
};

enum class Status : std::uint8_t
{
    Ok = 0,           // done; Read: a packet came
    NoPermission = 1, // Open: no raw network access
    Failed = 2,       // not done; Read: the adapter failed
    Timeout = 3,      // Read: no controller reply this time
    Refused = 4,      // the request was malformed or not allowed
};

struct Reply
{
    Status status = Status::Failed;
    std::uint32_t handle = 0;     // Open
    QByteArray bytes;             // Read: the packet's first bytes; Arp: the address; else a reason
    std::uint32_t wireLength = 0; // Read
};

QByteArray encode(const Request& request);
// False, with the reason, for anything but a well-formed request.
bool decode(const QByteArray& message, Request& request, QString* why);

QByteArray encode(Kind kind, const Reply& reply);
// Decodes the reply to a request of `kind`; false, with the reason, when it does not fit.
bool decode(Kind kind, const QByteArray& message, Reply& reply, QString* why);

// True for the frames the program sends (UdpFrameEncoder): Ethernet II, IPv4 without options,
// UDP from port 1936 to port 1936, the lengths in its headers those of the frame, at most
// UdpFrameEncoder::kFrameBufferSize bytes.
bool isProgramFrame(const QByteArray& frame);

} // namespace RawNetworkProtocol
