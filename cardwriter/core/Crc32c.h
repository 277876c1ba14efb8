#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32C (Castagnoli: reflected polynomial 0x82F63B78, initial and final value inverted) of
// the bytes a card run wrote and reads back. With the processor's CRC-32C instruction (x86-64
// with SSE 4.2) three stretches of a piece are taken at once and their CRCs joined, several
// times as fast as a table; elsewhere a table of 256 entries. Both give the same values. Pure;
// any thread.
namespace Crc32c {

// The CRC of `length` bytes from `data`, carried on from `crc` (0 to start), so that the
// CRC of a piece after another is crc32c(crc32c(0, first), second).
std::uint32_t of(std::uint32_t crc, const char* data, std::size_t length);
// The same through the table alone, whatever the processor has.
std::uint32_t ofTable(std::uint32_t crc, const char* data, std::size_t length);
// The CRC of A followed by B from the CRCs of A and of B and B's length.
std::uint32_t joined(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

} // namespace Crc32c
