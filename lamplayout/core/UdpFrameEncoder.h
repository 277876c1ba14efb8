#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The Ethernet II + IPv4 + UDP wrapper that carries every controller command.
// Pure functions: addresses and payload in, frame bytes out. Any thread may call them.
namespace UdpFrameEncoder {

constexpr std::size_t kHeaderSize = 42; // Ethernet 14 + IPv4 20 + UDP 8
constexpr std::size_t kFrameBufferSize = 2000;
constexpr std::size_t kMaxPayload = kFrameBufferSize - kHeaderSize; // 1958
constexpr std::uint16_t kUdpPort = 1936;
constexpr std::uint8_t kTtl = 128;

using Mac = std::array<std::uint8_t, 6>;
using Ipv4 = std::array<std::uint8_t, 4>; // network order: 192.168.4.1 is {192, 168, 4, 1}

struct Addresses
{
    Mac destinationMac{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    Mac sourceMac{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    Ipv4 sourceIp{{192, 168, 31, 2}};
    Ipv4 destinationIp{{192, 168, 4, 1}};
};

// RFC 791 checksum of a 20-byte IPv4 header whose checksum field is zero.
std::uint16_t ipv4HeaderChecksum(const std::uint8_t* header);

// RFC 768 checksum over the pseudo header, the UDP header (ports 1936, zero checksum field)
// and the payload padded to even length. A computed zero is kept as zero.
std::uint16_t udpChecksum(const Addresses& addresses, const std::uint8_t* payload, std::size_t length);

// Writes the wrapped frame into `out` (at least kHeaderSize + length bytes).
// Returns the frame size, or 0 when the payload is longer than kMaxPayload (nothing written).
std::size_t encode(const Addresses& addresses, const std::uint8_t* payload, std::size_t length,
                   std::uint8_t* out);

} // namespace UdpFrameEncoder
