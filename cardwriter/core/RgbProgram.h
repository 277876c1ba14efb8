#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

// One lamp type as a .rgb program file carries it (an 80-byte record, one byte per field).
struct RgbLampRecord
{
    static constexpr int Size = 80;
    static constexpr int MaxPins = 64;

    int icNum = 0;
    int useWhite = 0;
    int isClkReverse = 0;
    int isDataReverse = 0;
    int isLatchReverse = 0;
    int isOeReverse = 0;
    int adjustAddBright = 100;
    int adjustBlue = 100;
    int adjustGreen = 100;
    int adjustRed = 100;
    int adjustWhite = 100;
    int rgbwModeFlag = 0;
    int whiteRate = 100;
    int grayBit = 8;
    float gammaValue = 1.0f;
    std::vector<std::uint16_t> pins;

    // Decodes one 80-byte record; false when the pin count exceeds MaxPins.
    static bool decode(const char* record, RgbLampRecord& out);
    // The stored gamma byte: high nibble integer part, low nibble decimal digits (0x22 is 2.2).
    static float gammaFromByte(std::uint8_t value);
};

enum class ProgramKind
{
    Missing = -1,
    Plain = 0,
    Compressed = 1
};

// Why a program file could not be used.
enum class ProgramError
{
    None,
    CannotOpen,   // missing or unreadable file
    BadPortTable, // no ports, too many ports, more dots wired than a frame holds,
                  // or the table runs past the end
    BadLampTypes, // lamp records missing, damaged, or a port names no record
};

// What the tool reads of a .rgb program before converting it: its wiring, lamp types
// and frame count. Frames are read separately (they can be large; RgbFrameReader).
struct RgbProgramLayout
{
    static constexpr int FixedHeaderSize = 18;

    ProgramKind kind = ProgramKind::Missing;
    std::uint32_t dots = 0;               // D: a frame is 3 * D bytes
    std::vector<std::uint16_t> portDots;  // dots on each port
    std::vector<std::uint16_t> portTypes; // lamp record index of each port
    std::vector<RgbLampRecord> lamps;
    std::uint64_t frameOffset = 0; // where the first frame starts
    std::uint64_t frameCount = 0;  // F: whole frames in the file

    std::uint64_t frameBytes() const { return 3ull * dots; }
    const RgbLampRecord& portLamp(std::size_t port) const { return lamps[portTypes[port]]; }
};

// Per-port geometry of the converted output.
struct PortGeometry
{
    std::uint32_t outputBytes = 0;        // f: output bytes of the port per frame
    std::uint32_t sourceBytesPerLamp = 0; // 0 for a lamp type without used pins
};

namespace RgbProgram {

// Program files are opened only as regular files (a FIFO or a device in a program's place
// is refused, never waited for). Only the head is read, as far as its counts reach; the
// frames are read a batch at a time while they are written, and what they convert to must
// fit the card's 32-bit lengths, so a program file may be as large as the file system lets
// it be.
constexpr qint64 MaxFileBytes = std::numeric_limits<qint64>::max();

// Magic of the first four bytes: "RGB0" plain, "RZIP" compressed, else Missing (with the
// reason, naming the file, in `why` when it cannot be opened).
ProgramKind checkProgramKind(const QString& path, QString* why = nullptr);

// Parses the head of a program (everything before the frames). `head` holds the first
// bytes of the file, `fileSize` its whole length. Every count and index is checked.
ProgramError parseLayout(const QByteArray& head, std::uint64_t fileSize, RgbProgramLayout& out);
// Reads and parses a program file's head; CannotOpen with the reason, naming the file, in
// `why`.
ProgramError readLayout(const QString& path, RgbProgramLayout& out, QString* why = nullptr);

// The port-table block: 3D (32 bits), n (16 bits), each port's dots (16 bits), big-endian.
QByteArray portTableBlock(const RgbProgramLayout& layout);

PortGeometry portGeometry(const RgbLampRecord& lamp, std::uint32_t portDots);
// B: output bytes of one frame, summed over all ports.
std::uint64_t outputBytesPerFrame(const RgbProgramLayout& layout);
// The bytes at the start of a frame that its conversion reads (the ports' lamps, a last,
// partial lamp included), at most the whole frame: the rest of a frame is never read.
std::uint64_t sourceBytesPerFrame(const RgbProgramLayout& layout);
// F * B: the program's converted data length.
std::uint64_t dataLength(const RgbProgramLayout& layout);

// Converts one frame of 3 * D source bytes, appending its output bytes at `out`.
// Source bytes past the frame (a last, partial lamp) count as 0. Returns bytes written.
std::size_t convertFrame(const RgbProgramLayout& layout, const std::uint8_t* frame, std::uint8_t* out);

// Converts `frameCount` frames read from `frames`, `stride` bytes apart (0: whole frames,
// 3 * D), into `out`, which holds at least frameCount * outputBytesPerFrame bytes. Each
// frame needs only its first sourceBytesPerFrame bytes.
void convertFrames(const RgbProgramLayout& layout, const std::uint8_t* frames, std::uint64_t frameCount,
                   std::uint8_t* out, std::uint64_t stride = 0);

// The 4096-byte program head of a program whose port table was read. When its lamp
// types could not be read, pass lampTypesRead = false.
QByteArray buildProgramHead(const RgbProgramLayout& layout, bool lampTypesRead);
// The 512-byte gamma table from the first port's lamp type; empty when it cannot be built.
QByteArray buildGammaTable(const RgbProgramLayout& layout);

// Controller chip code of a driver IC.
std::uint8_t chipCode(int icNum);

} // namespace RgbProgram
