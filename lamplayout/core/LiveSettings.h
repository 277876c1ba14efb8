#pragma once

#include <array>
#include <cstdint>

// What the window's settings give live output: the option flags and the lamp type chosen in
// the lamp combo box. Plain value.
struct LiveSettings
{
    bool flashCurrentDot = false;
    bool showOnlySelected = false;
    bool sendOneControlData = false;

    // lampTypeFound is false when no lamp type has the chosen name.
    bool lampTypeFound = false;
    bool useWhite = false;
    int icNum = 0;
    std::array<std::int8_t, 4> sup{}; // sup1..sup4
};
