#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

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

    // The cells one step of a mosaic shows, one mark (0 or 1) per cell: count - 1 picks over
    // the whole list of the cells, each pick's entry replaced by the list's last unpicked
    // one, so that a pick may land on a cell already marked. Takes the same picks as
    // count - 1 calls of pick(count). The marks stay valid until the next call; the lists
    // are kept, as a mosaic marks its cells anew at every tick.
    const std::vector<char>& markCells(int count);

private:
    std::mt19937 m_engine;
    Source m_source;
    std::vector<int> m_cells;
    std::vector<char> m_marked;
};
