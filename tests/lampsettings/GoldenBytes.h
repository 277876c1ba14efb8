/*
 * Builds expected file images for the format tests and compares them with real output. Each
 * GoldenBytes call appends little-endian bytes to one QByteArray and returns the builder, so a
 * record is written as a chain of calls in file order; sameBytes then reports the first offset
 * where the images differ.
 */
#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

// Builds expected file images field by field, little-endian, as the format lays them out.
class GoldenBytes
{
public:
    GoldenBytes& u8(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            m_bytes.append(static_cast<char>(b));
        return *this;
    }
    // Low byte first: 0x706F appends 0x6F then 0x70.
    GoldenBytes& u16(uint16_t v) { return u8({uint8_t(v & 0xFF), uint8_t(v >> 8)}); }
    GoldenBytes& i32(int32_t v)
    {
        // Going through uint32_t keeps the two's-complement bits, so -1 appends FF FF FF FF.
        const auto u = static_cast<uint32_t>(v);
        return u8({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    // ASCII text as UTF-16LE code units.
    GoldenBytes& utf16(const char* ascii)
    {
        for (const char* p = ascii; *p; ++p)
            u16(static_cast<uint16_t>(*p));
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Equal images, or the first differing offset.
inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    // A length difference only fails once the shared prefix matches, so a cut image is reported by
    // its size.
    const int common = std::min(actual.size(), expected.size());
    for (int i = 0; i < common; ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << ": got 0x" << std::hex << int(uint8_t(actual[i]))
                   << ", expected 0x" << int(uint8_t(expected[i]));
    }
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    return ::testing::AssertionSuccess();
}
