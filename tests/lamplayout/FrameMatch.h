#pragma once

#include "GoldenBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Names the field of the Ethernet + IPv4 + UDP wrapper that holds byte `offset`.
inline std::string wrapperFieldAt(std::size_t offset)
{
    struct Field
    {
        std::size_t end;
        const char* name;
    };
    static const Field fields[] = {
        {6, "destination MAC"},   {12, "source MAC"},         {14, "EtherType"},
        {15, "version/IHL"},      {16, "type of service"},    {18, "IP total length"},
        {20, "identification"},   {22, "flags/fragment"},     {23, "TTL"},
        {24, "protocol"},         {26, "IP header checksum"}, {30, "source IPv4"},
        {34, "destination IPv4"}, {36, "UDP source port"},    {38, "UDP destination port"},
        {40, "UDP length"},       {42, "UDP checksum"},
    };
    for (const Field& f : fields) {
        if (offset < f.end)
            return f.name;
    }
    return "payload byte " + std::to_string(offset - 42);
}

// Succeeds when the frames are equal; otherwise reports the first differing offset and its field.
inline ::testing::AssertionResult framesEqual(const std::vector<std::uint8_t>& expected,
                                              const std::vector<std::uint8_t>& actual)
{
    return sameBytes(actual, expected,
                     [](int offset) { return wrapperFieldAt(static_cast<std::size_t>(offset)); });
}
