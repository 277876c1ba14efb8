#include "UdpFrameEncoder.h"

#include "ByteWriter.h"

#include <cstring>

namespace UdpFrameEncoder {

namespace {

// One's complement sum of the data as 16-bit words in host byte order (RFC 1071: the sum is
// byte-order independent, so it is swapped once at the end). Reads four bytes at a time into a
// 64-bit accumulator, which cannot overflow for any frame. An odd last byte is padded with zero.
std::uint64_t addWords(std::uint64_t sum, const std::uint8_t* data, std::size_t length)
{
    while (length >= 4) {
        std::uint32_t word;
        std::memcpy(&word, data, 4);
        sum += word;
        data += 4;
        length -= 4;
    }
    if (length >= 2) {
        std::uint16_t word;
        std::memcpy(&word, data, 2);
        sum += word;
        data += 2;
        length -= 2;
    }
    if (length == 1) {
        const std::uint8_t padded[2] = {data[0], 0};
        std::uint16_t word;
        std::memcpy(&word, padded, 2);
        sum += word;
    }
    return sum;
}

std::uint16_t fold(std::uint64_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    std::uint16_t host = static_cast<std::uint16_t>(~sum & 0xffff);
    // Back from host order to the big-endian value the header holds.
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&host);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

std::uint16_t ipv4HeaderChecksum(const std::uint8_t* header)
{
    return fold(addWords(0, header, 20));
}

std::uint16_t udpChecksum(const Addresses& addresses, const std::uint8_t* payload, std::size_t length)
{
    const std::uint32_t udpLength = static_cast<std::uint32_t>(length + 8);
    std::uint8_t pseudo[20];
    std::memcpy(pseudo, addresses.sourceIp.data(), 4);
    std::memcpy(pseudo + 4, addresses.destinationIp.data(), 4);
    pseudo[8] = 0;
    pseudo[9] = 17;
    putBe16(pseudo + 10, static_cast<std::uint16_t>(udpLength));
    putBe16(pseudo + 12, kUdpPort);
    putBe16(pseudo + 14, kUdpPort);
    putBe16(pseudo + 16, static_cast<std::uint16_t>(udpLength));
    putBe16(pseudo + 18, 0);
    // The sum runs over the payload in place: no working copy is needed.
    return fold(addWords(addWords(0, pseudo, sizeof pseudo), payload, length));
}

std::size_t encode(const Addresses& addresses, const std::uint8_t* payload, std::size_t length,
                   std::uint8_t* out)
{
    if (length > kMaxPayload)
        return 0;
    std::memcpy(out, addresses.destinationMac.data(), 6);
    std::memcpy(out + 6, addresses.sourceMac.data(), 6);
    putBe16(out + 12, 0x0800);

    std::uint8_t* ip = out + 14;
    ip[0] = 0x45;
    ip[1] = 0x00;
    putBe16(ip + 2, static_cast<std::uint16_t>(length + 28));
    putBe16(ip + 4, 0);
    putBe16(ip + 6, 0);
    ip[8] = kTtl;
    ip[9] = 0x11;
    putBe16(ip + 10, 0);
    std::memcpy(ip + 12, addresses.sourceIp.data(), 4);
    std::memcpy(ip + 16, addresses.destinationIp.data(), 4);
    putBe16(ip + 10, ipv4HeaderChecksum(ip));

    std::uint8_t* udp = out + 34;
    putBe16(udp, kUdpPort);
    putBe16(udp + 2, kUdpPort);
    putBe16(udp + 4, static_cast<std::uint16_t>(length + 8));
    putBe16(udp + 6, udpChecksum(addresses, payload, length));

    if (length > 0)
        std::memcpy(out + kHeaderSize, payload, length);
    return kHeaderSize + length;
}

} // namespace UdpFrameEncoder
