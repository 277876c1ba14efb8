/*
 * Writes the receive-card list as its count followed by each card's seven 32-bit fields in
 * declaration order, and reads that form back in the same order, so the two functions must change
 * together.
 */
#include "ReceiveCardData.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

namespace {
constexpr qint64 kRecordBytes = sizeof(LEDRECEIVECARDDATA);
}

void storeReceiveCards(ArchiveWriter& archive, const std::vector<LEDRECEIVECARDDATA>& cards)
{
    archive.writeCount(static_cast<std::uint32_t>(cards.size()));
    for (const LEDRECEIVECARDDATA& card : cards) {
        archive.writeInt32(card.nNum);
        archive.writeInt32(card.nWdith);
        archive.writeInt32(card.nHeight);
        archive.writeInt32(card.nRed);
        archive.writeInt32(card.nGreen);
        archive.writeInt32(card.nBlue);
        archive.writeInt32(card.nReserved);
    }
}

void loadReceiveCards(ArchiveReader& archive, std::vector<LEDRECEIVECARDDATA>& cards)
{
    // The size of one 28-byte record is handed to the reader as the element size for the count.
    const std::uint32_t count = archive.readCount(kRecordBytes);
    std::vector<LEDRECEIVECARDDATA> loaded(count);
    for (LEDRECEIVECARDDATA& card : loaded) {
        card.nNum = archive.readInt32();
        card.nWdith = archive.readInt32();
        card.nHeight = archive.readInt32();
        card.nRed = archive.readInt32();
        card.nGreen = archive.readInt32();
        card.nBlue = archive.readInt32();
        card.nReserved = archive.readInt32();
    }
    // The new list replaces `cards` only after every field of every card was read; an ArchiveError
    // thrown earlier leaves `cards` as it was.
    cards.swap(loaded);
}
