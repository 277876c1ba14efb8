#pragma once

#include <cstddef>
#include <cstdint>

// One receive card: seven 32-bit numbers, archived as a raw 28-byte block (little-endian,
// written field by field in this order).
struct LEDRECEIVECARDDATA
{
    std::int32_t nNum = 0;
    std::int32_t nWdith = 0; // the record's established field name, spelt so
    std::int32_t nHeight = 0;
    std::int32_t nRed = 0;
    std::int32_t nGreen = 0;
    std::int32_t nBlue = 0;
    std::int32_t nReserved = 0;
};
static_assert(sizeof(LEDRECEIVECARDDATA) == 28, "a receive-card record is 28 bytes");
static_assert(offsetof(LEDRECEIVECARDDATA, nWdith) == 4 && offsetof(LEDRECEIVECARDDATA, nBlue) == 20 &&
                  offsetof(LEDRECEIVECARDDATA, nReserved) == 24,
              "receive-card field offsets");

#include <vector>

class ArchiveReader;
class ArchiveWriter;

// The archive form of the document's receive-card list: the element count, then each record
// as a 28-byte block in list order.
void storeReceiveCards(ArchiveWriter& archive, const std::vector<LEDRECEIVECARDDATA>& cards);
// Reads that form into `cards`. A short or bad input raises ArchiveError and leaves `cards` as it was.
void loadReceiveCards(ArchiveReader& archive, std::vector<LEDRECEIVECARDDATA>& cards);
