#pragma once

#include "CGridCell.h"

// One of the four cells from which a grid's cells take the values they leave at default
// (ordinary, fixed column, fixed row, fixed corner), and the default size of new rows and
// columns, measured from its font. Owned by its grid. GUI thread.
class CGridDefaultCell : public CGridCell
{
public:
    CGridDefaultCell();
    ~CGridDefaultCell() override;

    using CGridCellBase::operator=;

    // Takes the font and measures the default width, height and margin from it.
    void SetFont(const LOGFONTW* font) override;
    const LOGFONTW* GetFont() const override { return &m_lfFont; }
    std::shared_ptr<const Font> GetGdiFont() const override { return m_font; }
    std::uint32_t GetState() const override;
    void SetPosition(int, int) override {}

    std::uint32_t GetStyle() const { return m_dwStyle; }
    void SetStyle(std::uint32_t style) { m_dwStyle = style; }
    int GetWidth() const { return m_Size.width(); }
    int GetHeight() const { return m_Size.height(); }
    void SetWidth(int width) { m_Size.setWidth(width); }
    void SetHeight(int height) { m_Size.setHeight(height); }

private:
    QSize m_Size{30, 10};
    LOGFONTW m_lfFont;
    std::shared_ptr<const Font> m_font;
    std::uint32_t m_dwStyle = 0;
};
