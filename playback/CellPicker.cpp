/*
 * Draws cell indices for the mosaics, from a seeded engine or a supplied source, and marks a
 * step's cells by a partial shuffle of an index list kept between calls.
 */
#include "CellPicker.h"

#include <algorithm>
#include <numeric>

int CellPicker::pick(int count)
{
    // A count of zero or one returns 0 without a draw, so the engine does not advance.
    if (count <= 1)
        return 0;
    if (m_source)
        return std::clamp(m_source(count), 0, count - 1);
    return std::uniform_int_distribution<int>(0, count - 1)(m_engine);
}

void CellPicker::seed(std::uint32_t seed)
{
    m_engine.seed(seed);
    // Seeding drops any supplied source, so later picks come from the engine again.
    m_source = nullptr;
}

const std::vector<char>& CellPicker::markCells(int count)
{
    const auto n = std::size_t(std::max(count, 0));
    m_cells.resize(n);
    std::iota(m_cells.begin(), m_cells.end(), 0);
    m_marked.assign(n, 0);
    if (count <= 1)
        return m_marked;
    // The distribution keeps no state between draws: one for all the picks draws what one a
    // pick would.
    std::uniform_int_distribution<int> distribution(0, count - 1);
    // Example, count 3: if both picks draw 0, cell 0 is marked and entry 0 becomes cell 2, so the
    // second pick marks cell 2.
    for (int k = count - 1; k >= 1; --k) {
        const int r = m_source ? std::clamp(m_source(count), 0, count - 1) : distribution(m_engine);
        m_marked[std::size_t(m_cells[std::size_t(r)])] = 1;
        m_cells[std::size_t(r)] = m_cells[std::size_t(k)];
    }
    return m_marked;
}
