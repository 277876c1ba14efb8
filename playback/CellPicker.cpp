#include "CellPicker.h"

#include <algorithm>

int CellPicker::pick(int count)
{
    if (count <= 1)
        return 0;
    if (m_source)
        return std::clamp(m_source(count), 0, count - 1);
    return std::uniform_int_distribution<int>(0, count - 1)(m_engine);
}

void CellPicker::seed(std::uint32_t seed)
{
    m_engine.seed(seed);
    m_source = nullptr;
}
