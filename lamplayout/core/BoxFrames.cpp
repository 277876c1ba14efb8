/*
 * Builds the debug box's bitmap payloads in a fixed-size array. layout writes the header, a zeroed
 * bitmap area and the trailer and returns the length; bitmapFrame then sets three bits per dot.
 * The snapshot helpers choose the chip code, port number and lamp count, and return 0 for an
 * invalid port. Only bytes before the returned length are written; the rest of the array keeps old
 * contents.
 */
#include "BoxFrames.h"

#include "ByteWriter.h"
#include "ChipCode.h"

#include <algorithm>

namespace BoxFrames {

namespace {

constexpr std::size_t kBitmapOffset = 12;

// Header, zeroed bitmap area and trailer for `dots` dots; returns the frame length.
std::size_t layout(int chip, std::uint16_t portNumber, int dots, Frame& out)
{
    // Three bits per dot, rounded up to whole bytes: 10 dots make 30 bits, and (30 + 7) / 8 gives
    // 4 bytes.
    const std::size_t bytes = (3 * static_cast<std::size_t>(dots) + 7) / 8;
    // 16 covers the 12 header bytes and 4 trailer bytes. 10 dots are padded to 400 bytes, while
    // kMaxDots gives 15534 bits, 1942 bytes, plus 16 is exactly kMaxLength.
    const std::size_t total = std::max(kMinLength, bytes + 16);
    // Needed because setBit only ORs bits in and the same array is reused frame after frame.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(total), 0);
    out[0] = 'g';
    out[1] = 'i';
    out[2] = 'c';
    out[3] = 'o';
    out[4] = 0xaa;
    out[5] = 0x03;
    out[6] = static_cast<std::uint8_t>(chip);
    out[7] = 0x01;
    putBe16(out.data() + 8, portNumber);
    // For a 400-byte frame this field holds 384, and the field before the 0xcc 0xdd trailer holds
    // 394.
    putBe16(out.data() + 10, static_cast<std::uint16_t>(total - 16));
    putBe16(out.data() + total - 4, static_cast<std::uint16_t>(total - 6));
    out[total - 2] = 0xcc;
    out[total - 1] = 0xdd;
    return total;
}

void setBit(Frame& out, std::size_t bit)
{
    // Bits fill each byte from the least significant end: dot 3's red bit is bit 9, which sets
    // 0x02 in byte 13.
    out[kBitmapOffset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

int clampDots(int lampCount, int extraDots, int* lamps, int* extra)
{
    *lamps = std::clamp(lampCount, 0, kMaxDots);
    *extra = std::clamp(extraDots, 0, kMaxDots - *lamps);
    return *lamps + *extra;
}

} // namespace

std::size_t bitmapFrame(int chip, std::uint16_t portNumber, int lampCount, int extraDots, int testColor,
                        Frame& out)
{
    int lamps = 0;
    int extra = 0;
    const std::size_t total = layout(chip, portNumber, clampDots(lampCount, extraDots, &lamps, &extra), out);
    for (int k = 0; k < lamps; ++k)
        setBit(out, 3 * static_cast<std::size_t>(k));
    for (int k = lamps; k < lamps + extra; ++k) {
        const std::size_t red = 3 * static_cast<std::size_t>(k);
        // Test colour picks the bit offset within the dot: 1 green, 2 blue, 3 all three, and 0 or
        // any other value red.
        switch (testColor) {
        case 1:
            setBit(out, red + 1);
            break;
        case 2:
            setBit(out, red + 2);
            break;
        case 3:
            setBit(out, red);
            setBit(out, red + 1);
            setBit(out, red + 2);
            break;
        default:
            setBit(out, red);
            break;
        }
    }
    return total;
}

std::size_t blankBitmapFrame(int chip, std::uint16_t portNumber, int lampCount, Frame& out)
{
    // Same clamp and layout as bitmapFrame with no extras, so the blank frame has the lit frame's
    // length.
    return layout(chip, portNumber, std::clamp(lampCount, 0, kMaxDots), out);
}

int chipCodeOf(const LiveSnapshot& snapshot)
{
    return snapshot.lampTypeFound ? chipCode(snapshot.icNum) : kNoLampTypeChipCode;
}

namespace {

bool validPort(const LiveSnapshot& snapshot, int port)
{
    // portsPerControl > 0 also keeps the modulo in numberWithinControl from dividing by zero.
    return snapshot.portsPerControl > 0 && port >= 0 && port < snapshot.portCount();
}

std::uint16_t numberWithinControl(const LiveSnapshot& snapshot, int port)
{
    // With 8 ports per control, port 11 is number 3.
    return static_cast<std::uint16_t>(port % snapshot.portsPerControl);
}

} // namespace

std::size_t currentPortFrame(const LiveSnapshot& snapshot, int extraDots, Frame& out)
{
    const int q = snapshot.currentPort;
    if (!validPort(snapshot, q))
        return 0;
    return bitmapFrame(chipCodeOf(snapshot), numberWithinControl(snapshot, q),
                       snapshot.portLampCounts[static_cast<std::size_t>(q)], extraDots, snapshot.testColor,
                       out);
}

std::size_t blankPortFrame(const LiveSnapshot& snapshot, int port, Frame& out)
{
    if (!validPort(snapshot, port))
        return 0;
    // The lit frames name the port within its control; the blanking frame names it by its
    // global index, as the box expects it.
    return blankBitmapFrame(chipCodeOf(snapshot), static_cast<std::uint16_t>(port),
                            snapshot.portLampCounts[static_cast<std::size_t>(port)], out);
}

} // namespace BoxFrames
