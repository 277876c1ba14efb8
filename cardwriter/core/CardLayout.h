#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// Fixed geometry of what the tool puts on a storage card. A lamp controller reads
// these sectors by physical number, so every value here is part of the card format.
namespace CardLayout {

constexpr int SectorSize = 512;

constexpr std::uint32_t ZeroSector = 19989;   // cleared at the end of every write
constexpr std::uint32_t HeaderSector = 20000; // CardHeader, 8 sectors
constexpr std::uint32_t ClearedSectors = 17;  // 20000 - 20016 set to 0xFF first
constexpr std::uint32_t HeaderSectors = 8;
constexpr std::uint32_t GammaSector = 20008;       // GammaTable, 1 sector
constexpr std::uint32_t ProgramHeadSector = 20009; // ProgramHead, 8 sectors
constexpr std::uint32_t ProgramHeadSectors = 8;
constexpr std::uint32_t FirstDataSector = 20017; // program data areas start here

constexpr int HeaderSize = 4096;
constexpr int TaskTableOffset = 26;
constexpr int TaskEntrySize = 32;
constexpr int MaxTaskEntries = (HeaderSize - TaskTableOffset) / TaskEntrySize; // 127

constexpr int ProgramHeadSize = 4096;
constexpr int PortRecordOffset = 6;
constexpr int PortRecordSize = 13;
constexpr int MaxPorts = (ProgramHeadSize - PortRecordOffset) / PortRecordSize; // 314

static_assert(MaxTaskEntries == 127, "task table holds 127 entries");
static_assert(MaxPorts == 314, "program head holds 314 port records");
static_assert(TaskTableOffset + MaxTaskEntries * TaskEntrySize <= HeaderSize, "task table fits");

// Sectors needed for `bytes` of data, rounded up to whole sectors.
constexpr std::uint64_t sectorsFor(std::uint64_t bytes)
{
    return (bytes + SectorSize - 1) / SectorSize;
}

// Packed BCD of 0..99 (59 -> 0x59).
std::uint8_t toBcd(int value);

} // namespace CardLayout

// What one task entry of the card's task table says. Values are the caller's;
// the encoder only packs them.
struct CardTaskEntry
{
    int number = 1;    // 1-based position in the table
    int chipIndex = 0; // DMX decoder chip
    bool holiday = false;
    bool fade = false;
    int weekday = 0; // 0 by date, 1..7 Monday..Sunday
    QDateTime start;
    QDateTime end;
    std::uint32_t startAddress = 0; // physical sector * 512
    bool hasData = false;           // plain program: length and name are stored
    std::uint32_t length = 0;
    QString name; // program file name without folder and extension
};

// The header block's values besides the task entries.
struct CardHeaderValues
{
    int startChannel = -1; // mains synchronisation start channel, -1 when not used
    int dmxFirstAddress = 1;
    int dmxStep = 3;
};

namespace CardLayout {

// 32 bytes of one task entry.
QByteArray encodeTaskEntry(const CardTaskEntry& entry);
// The 8-byte name field: ASCII copied byte for byte, any other character as '?',
// at most 8 bytes, the rest spaces.
QByteArray encodeProgramName(const QString& name);
// The 4096-byte header block. The caller keeps entries.size() <= MaxTaskEntries.
QByteArray encodeHeader(const CardHeaderValues& values, const std::vector<CardTaskEntry>& entries);

} // namespace CardLayout
