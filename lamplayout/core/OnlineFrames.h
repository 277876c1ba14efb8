#pragma once

#include "LiveSnapshot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// The command frames of the online sub-controller (UDP payloads): start command, device probe,
// port table, pixel data and gamma table, and the send pass that strings them together.
// Pure functions of a snapshot; any thread.
namespace OnlineFrames {

// Receives each finished payload; the bytes are valid only during the call.
using FrameConsumer = std::function<void(const std::uint8_t* payload, std::size_t length)>;

constexpr std::size_t kStartLength = 500;
constexpr std::size_t kProbeLength = 77;
constexpr std::size_t kGammaLength = 523;
constexpr std::size_t kPortEntrySize = 13;
constexpr int kPortsPerTableFrame = 100;
constexpr std::size_t kPortTableMaxLength = 7 + kPortEntrySize * kPortsPerTableFrame + 4;
constexpr std::size_t kChunkSize = 1440;
constexpr std::size_t kPixelMaxLength = 9 + kChunkSize + 4;
constexpr std::size_t kRgbPortBytes = 3072;  // 1024 dots of R, G, B
constexpr std::size_t kRgbwPortBytes = 4080; // 1020 dots of R, G, B, W

// Command bytes (offset 4).
constexpr std::uint8_t kProbe = 0xd1;
constexpr std::uint8_t kStart = 0xe5;
constexpr std::uint8_t kPortTable = 0xa1;
constexpr std::uint8_t kPixelData = 0xb2;
constexpr std::uint8_t kGamma = 0xc3;

std::array<std::uint8_t, kStartLength> startCommand();
std::array<std::uint8_t, kProbeLength> probe();
// Entries for ports first .. first + count - 1 (count 1..100) into `out`
// (kPortTableMaxLength bytes); returns the frame length.
std::size_t portTable(const LiveSnapshot& snapshot, int first, int count, std::uint8_t* out);
// One chunk (at most kChunkSize bytes) of a port's data into `out` (kPixelMaxLength bytes);
// returns the frame length.
std::size_t pixelData(std::uint16_t portNumber, const std::uint8_t* chunk, std::size_t length,
                      std::uint8_t* out);
std::array<std::uint8_t, kGammaLength> gammaTable(const std::array<std::uint16_t, 256>& table,
                                                  std::uint16_t frameCount);

// Bytes per port for the snapshot's lamp type (RGBW when it uses white).
std::size_t portBytes(const LiveSnapshot& snapshot);
// The data of port `port` (portBytes long) into `out`: the current port lit, every other dark.
void portData(const LiveSnapshot& snapshot, int port, int extraDots, bool testColour, std::uint8_t* out);

// Whether a send pass has anything to send: ports exist and the current port is in range.
bool passWillSend(const LiveSnapshot& snapshot);
// One send pass: start, port table, every port's data, gamma table with the count of the frames
// before it. Returns the number of frames handed to `consume` (0 when the pass has nothing to send).
int sendPass(const LiveSnapshot& snapshot, int extraDots, bool testColour, const FrameConsumer& consume);

} // namespace OnlineFrames
