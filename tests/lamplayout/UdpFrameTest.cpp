#include "FrameMatch.h"
#include "UdpFrameEncoder.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes encoded(const UdpFrameEncoder::Addresses& addresses, const Bytes& payload)
{
    Bytes out(UdpFrameEncoder::kFrameBufferSize, 0xcc);
    const std::size_t size = UdpFrameEncoder::encode(addresses, payload.data(), payload.size(), out.data());
    out.resize(size);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

UdpFrameEncoder::Addresses controllerAddresses()
{
    UdpFrameEncoder::Addresses a;
    a.destinationMac = {{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}};
    a.sourceMac = {{0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee}};
    a.sourceIp = {{192, 168, 4, 2}};
    return a;
}

} // namespace

struct GoldenFrame
{
    const char* name;
    UdpFrameEncoder::Addresses addresses;
    Bytes payload;
    Bytes expected;
};

TEST(UdpFrameEncoder, GoldenFrames)
{
    const Bytes abc = {'A', 'B', 'C'};
    const Bytes probe = {0x55, 0xaa, 0x00, 0xd1};
    const GoldenFrame cases[] = {
        {"construction defaults, odd payload", UdpFrameEncoder::Addresses{}, abc,
         concat({
             {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, // destination MAC: broadcast
             {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, // source MAC: broadcast
             {0x08, 0x00},                         // EtherType IPv4
             {0x45},                               // version 4, header of 5 words
             {0x00},                               // type of service
             {0x00, 0x1f},                         // total length 3 + 28
             {0x00, 0x00},                         // identification
             {0x00, 0x00},                         // flags, fragment offset
             {0x80},                               // TTL 128
             {0x11},                               // protocol UDP
             {0x96, 0x7a},                         // header checksum
             {192, 168, 31, 2},                    // source IPv4
             {192, 168, 4, 1},                     // destination IPv4
             {0x07, 0x90},                         // UDP source port 1936
             {0x07, 0x90},                         // UDP destination port 1936
             {0x00, 0x0b},                         // UDP length 3 + 8
             {0xc8, 0x21},                         // UDP checksum (payload padded with one zero)
             abc,                                  // payload, not padded
         })},
        {"resolved addresses, even payload", controllerAddresses(), probe,
         concat({
             {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, // destination MAC
             {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee}, // source MAC
             {0x08, 0x00},                         // EtherType
             {0x45, 0x00},                         // version/IHL, type of service
             {0x00, 0x20},                         // total length 4 + 28
             {0x00, 0x00, 0x00, 0x00},             // identification, flags
             {0x80, 0x11},                         // TTL, protocol
             {0xb1, 0x79},                         // header checksum
             {192, 168, 4, 2},                     // source IPv4
             {192, 168, 4, 1},                     // destination IPv4
             {0x07, 0x90, 0x07, 0x90},             // ports
             {0x00, 0x0c},                         // UDP length 4 + 8
             {0x10, 0xe7},                         // UDP checksum
             probe,
         })},
        {"empty payload", UdpFrameEncoder::Addresses{}, Bytes{},
         concat({
             Bytes(12, 0xff),                      // both MACs broadcast
             {0x08, 0x00, 0x45, 0x00},             // EtherType, version/IHL, type of service
             {0x00, 0x1c},                         // total length 28
             {0x00, 0x00, 0x00, 0x00, 0x80, 0x11}, // identification, flags, TTL, protocol
             {0x96, 0x7d},                         // header checksum
             {192, 168, 31, 2, 192, 168, 4, 1},    // addresses
             {0x07, 0x90, 0x07, 0x90},             // ports
             {0x00, 0x08},                         // UDP length 8
             {0x4c, 0x6a},                         // UDP checksum
         })},
    };
    for (const GoldenFrame& c : cases)
        EXPECT_TRUE(framesEqual(c.expected, encoded(c.addresses, c.payload))) << c.name;
}

TEST(UdpFrameEncoder, LargestPayloadFillsTheBufferAndOneMoreIsRefused)
{
    Bytes payload(1958);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i & 0xff);
    const Bytes frame = encoded(controllerAddresses(), payload);
    ASSERT_EQ(frame.size(), 2000u);
    EXPECT_EQ(frame[16], 0x07); // total length 1986 = 0x07c2
    EXPECT_EQ(frame[17], 0xc2);
    EXPECT_EQ(frame[24], 0xa9); // header checksum 0xa9d7
    EXPECT_EQ(frame[25], 0xd7);
    EXPECT_EQ(frame[38], 0x07); // UDP length 1966 = 0x07ae
    EXPECT_EQ(frame[39], 0xae);
    EXPECT_EQ(frame[40], 0x65); // UDP checksum 0x655c
    EXPECT_EQ(frame[41], 0x5c);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin() + 42));

    payload.push_back(0);
    Bytes out(2100, 0xcc);
    EXPECT_EQ(UdpFrameEncoder::encode(controllerAddresses(), payload.data(), payload.size(), out.data()), 0u);
    EXPECT_EQ(out[0], 0xcc); // nothing written
}

TEST(UdpFrameEncoder, ChecksumsVerifyToZeroOverTheirData)
{
    // The receiver's test: summing the header with its checksum in place gives 0xffff (inverted 0).
    for (std::size_t n : {1u, 2u, 17u, 1000u, 1957u}) {
        Bytes payload(n);
        for (std::size_t i = 0; i < n; ++i)
            payload[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const Bytes frame = encoded(controllerAddresses(), payload);
        EXPECT_EQ(UdpFrameEncoder::ipv4HeaderChecksum(frame.data() + 14), 0) << n;
    }
}
