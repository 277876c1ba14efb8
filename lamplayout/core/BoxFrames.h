#pragma once

#include "LiveSnapshot.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The bitmap frames of the Wi-Fi debug box (UDP payloads): three bits per lamp saying which of
// red, green and blue is lit. Pure functions of a snapshot; any thread.
namespace BoxFrames {

constexpr std::size_t kMinLength = 400;  // shorter bitmaps are zero-padded to this
constexpr std::size_t kMaxLength = 1958; // the largest payload the sender wraps
constexpr int kMaxDots = 5178;           // 3 x 5178 bits still fit in kMaxLength
constexpr int kNoLampTypeChipCode = 3;

using Frame = std::array<std::uint8_t, kMaxLength>;

// One frame for `portNumber`: `lampCount` red dots, then `extraDots` in test colour
// `testColor` (0 red, 1 green, 2 blue, 3 white). Dots past kMaxDots are left out.
// Returns the frame length.
std::size_t bitmapFrame(int chip, std::uint16_t portNumber, int lampCount, int extraDots, int testColor,
                        Frame& out);
// The same length and port with no bit set.
std::size_t blankBitmapFrame(int chip, std::uint16_t portNumber, int lampCount, Frame& out);

// The chip code of the snapshot's lamp type, kNoLampTypeChipCode when none matched.
int chipCodeOf(const LiveSnapshot& snapshot);
// The frame of the current port, numbered within its control; 0 when there is no valid port.
std::size_t currentPortFrame(const LiveSnapshot& snapshot, int extraDots, Frame& out);
// The blanking frame of `port`, numbered by its global index; 0 when out of range.
std::size_t blankPortFrame(const LiveSnapshot& snapshot, int port, Frame& out);

} // namespace BoxFrames
