/*
 * Maps a driver IC's position in the plug-in's list to the controller's chip-family code, using a
 * 100-entry table built at compile time. makeTable fills the table from inclusive ranges, several
 * of which share one code, and chipCode reads it with a bounds check.
 */
#include "ChipCode.h"

#include <array>

namespace {

// Code of each IC position 0..99; positions outside the list have code 0.
constexpr std::array<unsigned char, 100> makeTable()
{
    // Zero-initialised, so positions that no range names (0, 89 and 97) keep code 0.
    std::array<unsigned char, 100> t{};
    struct Range
    {
        int from, to, code;
    };
    constexpr Range ranges[] = {
        {1, 2, 1},    {3, 4, 2},    {5, 5, 3},    {93, 93, 3},  {6, 10, 4},   {13, 13, 4},  {78, 80, 4},
        {99, 99, 4},  {14, 16, 5},  {17, 20, 6},  {83, 84, 6},  {21, 24, 8},  {75, 75, 8},  {85, 86, 8},
        {27, 28, 9},  {29, 30, 10}, {31, 32, 11}, {33, 34, 12}, {35, 35, 13}, {88, 88, 13}, {36, 36, 14},
        {37, 37, 15}, {62, 62, 15}, {38, 41, 16}, {42, 45, 17}, {46, 47, 18}, {63, 63, 18}, {94, 95, 18},
        {48, 49, 19}, {67, 67, 19}, {74, 74, 19}, {76, 77, 19}, {50, 51, 20}, {68, 68, 20}, {81, 81, 20},
        {87, 87, 20}, {52, 52, 21}, {69, 69, 21}, {82, 82, 21}, {53, 56, 22}, {65, 65, 22}, {57, 59, 23},
        {70, 70, 23}, {60, 60, 24}, {64, 64, 24}, {61, 61, 25}, {11, 12, 26}, {25, 26, 27}, {96, 96, 27},
        {98, 98, 27}, {66, 66, 28}, {71, 71, 29}, {90, 92, 29}, {72, 72, 30}, {73, 73, 31},
    };
    // A later range would overwrite an earlier one, but none of these overlap.
    for (const Range& r : ranges) {
        for (int i = r.from; i <= r.to; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(r.code);
    }
    return t;
}

// constexpr, so the table is computed during compilation and costs nothing at start-up.
constexpr std::array<unsigned char, 100> kCodes = makeTable();

} // namespace

int chipCode(int icNum)
{
    // Positions outside 0 to 99, negative ones included, give 0, the same as an unlisted position.
    if (icNum < 0 || icNum >= static_cast<int>(kCodes.size()))
        return 0;
    return kCodes[static_cast<std::size_t>(icNum)];
}
