/*
 * Holds a rectangle of grid cells by its inclusive minimum and maximum row and column, and answers
 * span, validity, containment and equality queries on it. A default-made range has every bound at
 * -1, so IsValid rejects it and InRange matches no cell with a non-negative row or column.
 */
#pragma once

#include "CCellID.h"

// A rectangle of cells, both bounds included; all -1 is no range.
class CCellRange
{
public:
    CCellRange() = default;
    CCellRange(int minRow, int minCol, int maxRow, int maxCol)
        : m_minRow(minRow), m_minCol(minCol), m_maxRow(maxRow), m_maxCol(maxCol)
    {
    }

    int GetMinRow() const { return m_minRow; }
    int GetMinCol() const { return m_minCol; }
    int GetMaxRow() const { return m_maxRow; }
    int GetMaxCol() const { return m_maxCol; }
    // Bounds are inclusive, so rows 2 to 4 give 4 - 2 + 1 = 3, and the default range gives -1 -
    // (-1) + 1 = 1.
    int GetRowSpan() const { return m_maxRow - m_minRow + 1; }
    int GetColSpan() const { return m_maxCol - m_minCol + 1; }

    bool IsValid() const
    {
        return m_minRow >= 0 && m_minCol >= 0 && m_minRow <= m_maxRow && m_minCol <= m_maxCol;
    }
    bool InRange(int row, int col) const
    {
        return row >= m_minRow && row <= m_maxRow && col >= m_minCol && col <= m_maxCol;
    }
    bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    CCellID GetTopLeft() const { return CCellID(m_minRow, m_minCol); }

    bool operator==(const CCellRange& other) const
    {
        return m_minRow == other.m_minRow && m_minCol == other.m_minCol && m_maxRow == other.m_maxRow &&
               m_maxCol == other.m_maxCol;
    }
    bool operator!=(const CCellRange& other) const { return !(*this == other); }

private:
    int m_minRow = -1;
    int m_minCol = -1;
    int m_maxRow = -1;
    int m_maxCol = -1;
};
