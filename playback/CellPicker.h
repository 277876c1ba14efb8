#pragma once

#include <cstdint>
#include <functional>
#include <random>

// Picks the cells of the mosaic effects: an integer in [0, count). A standard engine with
// its default seed unless told otherwise, so that a run repeats itself; a source of one's
// own (a fixed sequence in tests) takes its place. Owner thread of the window.
class CellPicker
{
public:
    using Source = std::function<int(int count)>;

    // A value outside [0, count) from a source is clamped into it.
    int pick(int count);
    void seed(std::uint32_t seed);
    void setSource(Source source) { m_source = std::move(source); }

private:
    std::mt19937 m_engine;
    Source m_source;
};
