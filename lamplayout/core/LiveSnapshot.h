#pragma once

#include "LiveSettings.h"

#include <array>
#include <cstdint>
#include <vector>

// What one tick of live output needs of the layout and the window's settings (the base),
// copied on the GUI thread when the tick starts, so the send task never reads what the GUI
// thread edits. Plain value.
struct LiveSnapshot : LiveSettings
{
    std::vector<int> portLampCounts; // lamps wired to each port, by global port index
    int currentPort = 0;             // global index of the port being laid out
    std::vector<int> selectedDots;   // wiring positions of the selected lamps of the current port
    int portsPerControl = 12;
    int testColor = 0; // 0 red, 1 green, 2 blue, 3 white
    std::array<std::uint16_t, 256> gammaTable{};
    int deviceIndex = -1; // the chosen adapter in the sender's device list

    int portCount() const { return static_cast<int>(portLampCounts.size()); }
};
