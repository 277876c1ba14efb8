#pragma once

#include <cstdint>
#include <vector>

// The payloads the namespace test sends: odd and even lengths up to the largest one.
inline std::vector<std::vector<std::uint8_t>> netTestPayloads()
{
    std::vector<std::vector<std::uint8_t>> payloads;
    for (std::size_t size : {1u, 3u, 64u, 1000u, 1957u, 1958u}) {
        std::vector<std::uint8_t> p(size);
        for (std::size_t i = 0; i < size; ++i)
            p[i] = static_cast<std::uint8_t>((i * 31 + size) & 0xff);
        payloads.push_back(p);
    }
    return payloads;
}
