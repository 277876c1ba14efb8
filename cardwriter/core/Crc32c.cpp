#include "Crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define LED_CRC32C_INSTRUCTION 1
#endif

namespace Crc32c {

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78u; // reflected: bit 31 is x^0

const std::array<std::uint32_t, 256>& table()
{
    static const std::array<std::uint32_t, 256> entries = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = c & 1 ? (c >> 1) ^ kPolynomial : c >> 1;
            made[i] = c;
        }
        return made;
    }();
    return entries;
}

// a * b modulo the polynomial, both in the reflected form.
std::uint32_t multiplied(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = b & 1 ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial: what a CRC becomes when `bytes` zeros follow.
std::uint32_t zerosAfter(std::uint64_t bytes)
{
    std::uint32_t result = 1u << 31; // x^0
    std::uint32_t power = 1u << 23;  // x^8
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1)
            result = multiplied(power, result);
        power = multiplied(power, power);
    }
    return result;
}

#ifdef LED_CRC32C_INSTRUCTION

std::uint64_t word(const char* at)
{
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A piece at least this long is taken as three stretches at once; joining their CRCs costs a
// few microseconds.
constexpr std::size_t kThreeStretches = 3 * 64 * 1024;

__attribute__((target("sse4.2"))) std::uint32_t ofInstruction(std::uint32_t crc, const char* data,
                                                              std::size_t length)
{
    std::uint64_t c = ~crc;
    if (length >= kThreeStretches) {
        // The instruction takes three of its issue intervals to give its result: one stretch
        // alone would leave two of every three idle.
        const std::size_t stretch = length / 3 & ~std::size_t(7);
        const char* second = data + stretch;
        const char* third = second + stretch;
        std::uint64_t c2 = 0xFFFFFFFFu;
        std::uint64_t c3 = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < stretch; i += 8) {
            c = _mm_crc32_u64(c, word(data + i));
            c2 = _mm_crc32_u64(c2, word(second + i));
            c3 = _mm_crc32_u64(c3, word(third + i));
        }
        const std::uint32_t toHere =
            joined(joined(~std::uint32_t(c), ~std::uint32_t(c2), stretch), ~std::uint32_t(c3), stretch);
        c = ~toHere;
        data += 3 * stretch;
        length -= 3 * stretch;
    }
    for (; length >= 8; data += 8, length -= 8)
        c = _mm_crc32_u64(c, word(data));
    for (; length > 0; ++data, --length)
        c = _mm_crc32_u8(std::uint32_t(c), std::uint8_t(*data));
    return ~std::uint32_t(c);
}

bool hasInstruction()
{
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}

#endif

} // namespace

std::uint32_t ofTable(std::uint32_t crc, const char* data, std::size_t length)
{
    const std::array<std::uint32_t, 256>& entries = table();
    std::uint32_t c = ~crc;
    for (std::size_t i = 0; i < length; ++i)
        c = entries[(c ^ std::uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::uint32_t of(std::uint32_t crc, const char* data, std::size_t length)
{
#ifdef LED_CRC32C_INSTRUCTION
    if (hasInstruction())
        return ofInstruction(crc, data, length);
#endif
    return ofTable(crc, data, length);
}

std::uint32_t joined(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB)
{
    return multiplied(zerosAfter(lengthB), crcA) ^ crcB;
}

} // namespace Crc32c
