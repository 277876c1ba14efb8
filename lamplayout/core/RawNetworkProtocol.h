#pragma once

#include "CaptureBackend.h"
#include "PayloadEntries.h"
#include "UdpFrameEncoder.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The messages between the program's window and its network helper: one reply to each
// request, each a datagram of a SOCK_SEQPACKET socket pair. Requests start with their kind,
// replies with their status; integers are little-endian; names are an adapter's name in the
// system's 8-bit encoding (1 to 15 bytes, no NUL). The window hands over payloads, never whole
// frames: the helper wraps them itself, from the adapter's own addresses. Every decoder checks
// every length and value and refuses, with a reason, what does not fit. Pure functions; any
// thread.
namespace RawNetworkProtocol {

// No request is longer: a send request of a whole send pass of 16 ports of 1024 lamps fits.
constexpr std::size_t kMaxMessage = 128 * 1024;
// The bytes a send request holds before its payloads.
constexpr std::size_t kSendHeader = 1 + 4 + 6;
// No reply is longer (a reason of kMaxReason bytes is the longest).
constexpr std::size_t kMaxReply = 1 + 1000;
constexpr int kMaxReason = 1000;
// The bytes of a controller's reply that come back: those the program reads.
constexpr std::size_t kReplyBytes = 20;
// The longest a controller's reply may be waited for: the program's device check waits this
// long, and the adapter takes in every frame while a probe waits.
constexpr int kMaxReplyWaitMs = 200;
// How long after a probe's wait has ended the next probe may start: with the wait's bound, the
// adapter takes in every frame for at most 200 ms of any 1.2 s, however often probes are asked.
constexpr int kProbeSpacingMs = 1000;
// The longest an ARP answer may be waited for.
constexpr int kMaxArpWaitMs = 5000;

enum class Kind : std::uint8_t
{
    Open = 1,  // open an adapter, letting go of the one open before: handle, own addresses
    Send = 2,  // send payloads on the handle to a destination MAC: the count sent
    Probe = 3, // send the device probe on the handle to a destination MAC and wait for a reply
    Close = 4, // close the handle
    Arp = 5,   // ask ARP on the handle's adapter, from its own address
};

struct Request
{
    Kind kind = Kind::Open;
    std::uint32_t handle = 0;              // every kind but Open
    QByteArray name;                       // Open
    UdpFrameEncoder::Mac destinationMac{}; // Send, Probe
    PayloadEntries payloads;               // Send: at least one; decoded, in the message read
    UdpFrameEncoder::Ipv4 target{};        // Arp
    int waitMs = 0;                        // Probe (1 to kMaxReplyWaitMs), Arp (0 to kMaxArpWaitMs)
};

enum class Status : std::uint8_t
{
    Ok = 0,           // done; Probe: a reply came
    NoPermission = 1, // Open: no raw network access
    Failed = 2,       // not done (Send: not every frame went out)
    Timeout = 3,      // Probe: no controller reply in time
    Refused = 4,      // the request was malformed, not the program's, or a probe came too soon
};

struct Reply
{
    Status status = Status::Failed;
    std::uint32_t handle = 0;   // Open
    AdapterAddresses addresses; // Open
    std::uint32_t count = 0;    // Send (Ok or Failed): the frames that went out
    QByteArray bytes;           // Probe: the reply's first bytes; Arp: the address; else a reason
};

QByteArray encode(const Request& request);
// The head of a send request (kSendHeader bytes): encoded payload entries follow it
// (PayloadEntries::forEachRun), sent as they are kept.
QByteArray encodeSendHead(std::uint32_t handle, const UdpFrameEncoder::Mac& destination);
// False, with the reason, for anything but a well-formed request. The payloads of a send
// request stay in `message`, which must outlive their use.
bool decode(const char* message, std::size_t size, Request& request, QString* why);
bool decode(const QByteArray& message, Request& request, QString* why);

QByteArray encode(Kind kind, const Reply& reply);
// Decodes the reply to a request of `kind`; false, with the reason, when it does not fit.
bool decode(Kind kind, const QByteArray& message, Reply& reply, QString* why);

// True for the UDP payloads the program sends, as its encoders build them: the online
// sub-controller's start command, probe, port table, pixel data and gamma table
// (OnlineFrames) and the Wi-Fi debug box's bitmap frame (BoxFrames).
bool isProgramPayload(const std::uint8_t* payload, std::size_t length);

} // namespace RawNetworkProtocol
