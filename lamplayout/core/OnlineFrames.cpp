/*
 * Builds the frames of one send pass to the online sub-controller and hands them, in order, to a
 * consumer. Every frame starts with the fixed head and a command byte and ends with the fixed
 * tail. A pass is the start command, then port tables, then each port's data cut into pixel-data
 * chunks, then the gamma table carrying the count of the frames before it. Only the current port
 * carries lit dots; every other port in the pass goes as zeros.
 */
#include "OnlineFrames.h"

#include "ByteWriter.h"
#include "ChipCode.h"

#include <algorithm>
#include <cstring>

namespace OnlineFrames {

namespace {

constexpr std::uint8_t kHead[4] = {0xaa, 0xbb, 0x06, 0x05};
constexpr std::uint8_t kTail[4] = {0xaa, 0xbb, 0xcc, 0xdd};
// A 20-byte chunk gives 9 + 20 = 29 bytes, so zeros fill up to 50 and the frame is 54 bytes with
// the tail.
constexpr std::size_t kPixelMinBody = 50; // header and chunk are padded to at least this

void putHead(std::uint8_t* out, std::uint8_t command)
{
    std::memcpy(out, kHead, 4);
    out[4] = command;
}

void putTail(std::uint8_t* at)
{
    std::memcpy(at, kTail, 4);
}

struct Rgb
{
    std::uint8_t r, g, b;
};

Rgb testColourOf(int index)
{
    switch (index) {
    case 1:
        return {0, 255, 0};
    case 2:
        return {0, 0, 255};
    case 3:
        return {255, 255, 255};
    default:
        return {255, 0, 0};
    }
}

// sup1 goes as sign and magnitude: -3 is 0x83.
std::uint8_t signMagnitude(std::int8_t v)
{
    if (v >= 0)
        return static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>((-static_cast<int>(v)) | 0x80);
}

} // namespace

std::array<std::uint8_t, kStartLength> startCommand()
{
    std::array<std::uint8_t, kStartLength> f{};
    putHead(f.data(), kStart);
    const std::uint8_t fixed[] = {0x00, 0x01, 0x00, 0x01, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff};
    std::memcpy(f.data() + 5, fixed, sizeof fixed);
    putTail(f.data() + kStartLength - 4);
    return f;
}

std::array<std::uint8_t, kProbeLength> probe()
{
    std::array<std::uint8_t, kProbeLength> f{};
    putHead(f.data(), kProbe);
    std::memset(f.data() + 5, 0xff, 4);
    putTail(f.data() + kProbeLength - 4);
    return f;
}

std::size_t portBytes(const LiveSnapshot& snapshot)
{
    return snapshot.lampTypeFound && snapshot.useWhite ? kRgbwPortBytes : kRgbPortBytes;
}

std::size_t portTable(const LiveSnapshot& snapshot, int first, int count, std::uint8_t* out)
{
    // The entry count is held to 0..kPortsPerTableFrame, so the length field below is always count
    // times kPortEntrySize.
    count = std::clamp(count, 0, kPortsPerTableFrame);
    putHead(out, kPortTable);
    putBe16(out + 5, static_cast<std::uint16_t>(kPortEntrySize * static_cast<std::size_t>(count)));
    const bool white = snapshot.lampTypeFound && snapshot.useWhite;
    // Without a matching lamp type the entries still have their full size: RGB, no adjustment,
    // chip code 0, so the length field and the entries agree.
    const std::uint8_t chip =
        snapshot.lampTypeFound ? static_cast<std::uint8_t>(chipCode(snapshot.icNum)) : 0;
    const std::array<std::int8_t, 4> sup =
        snapshot.lampTypeFound ? snapshot.sup : std::array<std::int8_t, 4>{};
    // Entries follow the 5-byte head and the 2-byte length field.
    std::uint8_t* e = out + 7;
    for (int i = 0; i < count; ++i, e += kPortEntrySize) {
        putBe16(e, static_cast<std::uint16_t>(first + i));
        putBe16(e + 2, static_cast<std::uint16_t>(portBytes(snapshot)));
        // Only sup1 goes as sign and magnitude; sup2..sup4 go as their plain two's-complement
        // bytes.
        e[4] = signMagnitude(sup[0]);
        e[5] = static_cast<std::uint8_t>(sup[1]);
        e[6] = static_cast<std::uint8_t>(sup[2]);
        e[7] = static_cast<std::uint8_t>(sup[3]);
        e[8] = chip;
        e[9] = 8;
        e[10] = 0;
        e[11] = white ? 0x81 : 0x01;
        e[12] = 0x74;
    }
    putTail(e);
    // The frame length is 7 + count × kPortEntrySize + 4.
    return static_cast<std::size_t>(e + 4 - out);
}

std::size_t pixelData(std::uint16_t portNumber, const std::uint8_t* chunk, std::size_t length,
                      std::uint8_t* out)
{
    // The 9-byte header is the head, the 2-byte port number and the 2-byte chunk length.
    length = std::min(length, kChunkSize);
    putHead(out, kPixelData);
    putBe16(out + 5, portNumber);
    putBe16(out + 7, static_cast<std::uint16_t>(length));
    std::memcpy(out + 9, chunk, length);
    std::size_t end = 9 + length;
    if (end < kPixelMinBody) {
        std::memset(out + end, 0, kPixelMinBody - end);
        end = kPixelMinBody;
    }
    putTail(out + end);
    return end + 4;
}

std::array<std::uint8_t, kGammaLength> gammaTable(const std::array<std::uint16_t, 256>& table,
                                                  std::uint16_t frameCount)
{
    std::array<std::uint8_t, kGammaLength> f{};
    putHead(f.data(), kGamma);
    for (std::size_t i = 0; i < table.size(); ++i)
        putBe16(f.data() + 5 + 2 * i, table[i]);
    // The 256 big-endian entries fill bytes 5..516, so the frame count follows at 517 and the tail
    // at 519.
    putBe16(f.data() + 517, frameCount);
    putTail(f.data() + 519);
    return f;
}

void portData(const LiveSnapshot& snapshot, int port, int extraDots, bool testColour, std::uint8_t* out)
{
    const std::size_t length = portBytes(snapshot);
    std::memset(out, 0, length);
    // Any port other than the current one, or any index outside the layout, stays all zero.
    if (port != snapshot.currentPort || port < 0 || port >= snapshot.portCount())
        return;
    const std::size_t channels = length == kRgbwPortBytes ? 4 : 3;
    // maxDots is how many lamps the port's buffer can hold, at 3 bytes a dot for RGB or 4 for
    // RGBW.
    const int maxDots = static_cast<int>(length / channels);
    // The W byte of every colour stays 0; dots past the port's maximum are not sent.
    auto paint = [&](int dot, Rgb c) {
        if (dot < 0 || dot >= maxDots)
            return;
        std::uint8_t* at = out + static_cast<std::size_t>(dot) * channels;
        at[0] = c.r;
        at[1] = c.g;
        at[2] = c.b;
    };
    // While test colours are off, this mode lights only the selected dots, in white, and shows no
    // placed lamps or extra dots.
    if (snapshot.showOnlySelected && !testColour) {
        for (int dot : snapshot.selectedDots)
            paint(dot, {255, 255, 255});
        return;
    }
    const int lamps = std::min(snapshot.portLampCounts[static_cast<std::size_t>(port)], maxDots);
    for (int dot = 0; dot < lamps; ++dot)
        paint(dot, {255, 0, 0});
    // Extra dots follow the placed lamps in the test colour: with 10 placed and extraDots 3, dots
    // 10, 11 and 12.
    if (!snapshot.flashCurrentDot) {
        const int placed = snapshot.portLampCounts[static_cast<std::size_t>(port)];
        const int extra = std::min(std::max(extraDots, 0), maxDots);
        for (int dot = placed; dot < placed + extra && dot < maxDots; ++dot)
            paint(dot, testColourOf(snapshot.testColor));
    }
}

bool passWillSend(const LiveSnapshot& snapshot)
{
    const int ports = snapshot.portCount();
    if (ports < 1 || snapshot.portsPerControl < 1 || snapshot.currentPort < 0)
        return false;
    // With one control's data the pass goes even when the current port lies past the list; its
    // tables still go, though its data loop may send no port.
    return snapshot.sendOneControlData || snapshot.currentPort < ports;
}

int sendPass(const LiveSnapshot& snapshot, int extraDots, bool testColour, const FrameConsumer& consume)
{
    if (!passWillSend(snapshot))
        return 0;
    const int ports = snapshot.portCount();
    const int perControl = snapshot.portsPerControl;
    // n is how many ports the tables describe: one control's worth, or every port.
    const int n = snapshot.sendOneControlData ? perControl : ports;
    int frames = 0;

    const auto start = startCommand();
    consume(start.data(), start.size());
    ++frames;

    std::array<std::uint8_t, kPortTableMaxLength> table;
    for (int first = 0; first < n; first += kPortsPerTableFrame) {
        const std::size_t length =
            portTable(snapshot, first, std::min(kPortsPerTableFrame, n - first), table.data());
        consume(table.data(), length);
        ++frames;
    }

    // With 12 ports a control and current port 17, ports 12..23 are sent, numbered 0..11.
    const int firstPort =
        snapshot.sendOneControlData ? snapshot.currentPort - snapshot.currentPort % perControl : 0;
    const std::size_t length = portBytes(snapshot);
    std::array<std::uint8_t, kRgbwPortBytes> data;
    std::array<std::uint8_t, kPixelMaxLength> chunk;
    for (int j = firstPort; j < firstPort + n && j < ports; ++j) {
        portData(snapshot, j, extraDots, testColour, data.data());
        const auto number = static_cast<std::uint16_t>(snapshot.sendOneControlData ? j % perControl : j);
        // Each port's buffer goes in kChunkSize pieces; the last piece may be shorter.
        for (std::size_t offset = 0; offset < length; offset += kChunkSize) {
            const std::size_t size =
                pixelData(number, data.data() + offset, std::min(kChunkSize, length - offset), chunk.data());
            consume(chunk.data(), size);
            ++frames;
        }
    }

    // The count given in the gamma frame covers the start command, the tables and the chunks; the
    // return value adds the gamma frame itself.
    const auto gamma = gammaTable(snapshot.gammaTable, static_cast<std::uint16_t>(frames));
    consume(gamma.data(), gamma.size());
    return frames + 1;
}

} // namespace OnlineFrames
