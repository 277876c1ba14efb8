/*
 * Packs the card's header block and its task entries into byte arrays that start filled with 0xFF,
 * so unused bytes stay 0xFF. encodeHeader places the marker, the channel and DMX values, the entry
 * count and the table end, then each entry from encodeTaskEntry. That encoder uses toBcd for dates
 * and times and encodeProgramName for the name.
 */
#include "CardLayout.h"

#include <QtEndian>

namespace CardLayout {

namespace {

const char Marker[] = "VORTAN LED SYSTEM ";
// Only the first 15 bytes of the marker are copied; byte 15 of the header holds the start channel
// instead.
constexpr int MarkerLength = 15; // the 16th byte of the marker is not kept

void putBe16(QByteArray& block, int offset, std::uint32_t value)
{
    qToBigEndian<quint16>(static_cast<quint16>(value & 0xFFFFu), block.data() + offset);
}

void putBe32(QByteArray& block, int offset, std::uint32_t value)
{
    qToBigEndian<quint32>(value, block.data() + offset);
}

void putDateTimeBcd(QByteArray& block, int offset, const QTime& time)
{
    block[offset] = static_cast<char>(toBcd(time.hour()));
    block[offset + 1] = static_cast<char>(toBcd(time.minute()));
    block[offset + 2] = static_cast<char>(toBcd(time.second()));
}

} // namespace

std::uint8_t toBcd(int value)
{
    // Negative values become 0, and values above 99 keep their last two digits: 123 becomes 23,
    // packed as 0x23.
    const int v = value < 0 ? 0 : value % 100;
    return static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10));
}

QByteArray encodeProgramName(const QString& name)
{
    QByteArray field(8, ' ');
    const int count = qMin(8, name.size());
    for (int i = 0; i < count; ++i) {
        const QChar c = name.at(i);
        field[i] = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
    }
    return field;
}

QByteArray encodeTaskEntry(const CardTaskEntry& entry)
{
    QByteArray block(TaskEntrySize, '\xFF');
    block[0] = static_cast<char>(entry.number & 0xFF);
    block[1] = static_cast<char>(entry.chipIndex & 0xFF);
    // Flag bits: 0x04 for holiday, 0x10 for fade; all other bits stay clear.
    block[2] = static_cast<char>((entry.holiday ? 0x04 : 0) | (entry.fade ? 0x10 : 0));
    block[3] = static_cast<char>(toBcd(entry.start.date().month()));
    block[4] = static_cast<char>(toBcd(entry.start.date().day()));
    block[5] = static_cast<char>(toBcd(entry.weekday));
    putDateTimeBcd(block, 6, entry.start.time());
    block[9] = static_cast<char>(toBcd(entry.end.date().month()));
    block[10] = static_cast<char>(toBcd(entry.end.date().day()));
    putDateTimeBcd(block, 11, entry.end.time());
    putBe32(block, 14, entry.startAddress);
    // Without data, bytes 18 to 29 keep their 0xFF fill; bytes 30 and 31 are never set.
    if (entry.hasData) {
        putBe32(block, 18, entry.length);
        block.replace(22, 8, encodeProgramName(entry.name));
    }
    return block;
}

QByteArray encodeHeader(const CardHeaderValues& values, const std::vector<CardTaskEntry>& entries)
{
    QByteArray block(HeaderSize, '\xFF');
    block.replace(0, MarkerLength, QByteArray(Marker, MarkerLength));
    block[15] = values.startChannel < 0 ? '\xFF' : static_cast<char>(values.startChannel & 0xFF);
    // The first DMX address is stored as address*3-2: address 1 gives 1, address 2 gives 4.
    putBe16(block, 16, static_cast<std::uint32_t>(values.dmxFirstAddress * 3 - 2));
    putBe16(block, 18, static_cast<std::uint32_t>(values.dmxStep));
    const auto count = static_cast<std::uint32_t>(entries.size());
    putBe16(block, 20, count);
    // Byte offset where the task table ends: 3 entries give 3*32+26 = 122. It uses the caller's
    // full count, even when entries past the table are dropped below.
    putBe32(block, 22, count * TaskEntrySize + TaskTableOffset);
    int offset = TaskTableOffset;
    for (const CardTaskEntry& entry : entries) {
        // 127 entries end at byte 4090; a 128th would reach 4122, past the block, so it and any
        // later ones are dropped.
        if (offset + TaskEntrySize > HeaderSize)
            break;
        block.replace(offset, TaskEntrySize, encodeTaskEntry(entry));
        offset += TaskEntrySize;
    }
    return block;
}

} // namespace CardLayout
