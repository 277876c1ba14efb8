#pragma once

#include "CGridCellBase.h"

// The ordinary cell: text, user data, image, format, colours, font and margin. A value left
// at its default (CLR_DEFAULT, 0xFFFFFFFF, no font) is taken from the default cell that
// matches the cell's fixed-ness. Owned by its grid; the grid and editor pointers are not owned.
class CGridCell : public CGridCellBase
{
public:
    CGridCell();
    ~CGridCell() override;

    using CGridCellBase::operator=;
    CGridCell& operator=(const CGridCell& cell);

    void SetText(const QString& text) override { m_strText = text; }
    void SetImage(int image) override { m_nImage = image; }
    void SetData(LParam data) override { m_lParam = data; }
    void SetFormat(std::uint32_t format) override { m_nFormat = format; }
    void SetTextColour(COLORREF colour) override { m_crFgClr = colour; }
    void SetBackColour(COLORREF colour) override { m_crBkClr = colour; }
    void SetFont(const LOGFONTW* font) override;
    void SetMargin(unsigned margin) override { m_nMargin = margin; }
    void SetOwner(GridCore* grid) override { m_pGrid = grid; }

    QString GetText() const override { return m_strText; }
    int GetImage() const override { return m_nImage; }
    LParam GetData() const override { return m_lParam; }
    std::uint32_t GetFormat() const override;
    COLORREF GetTextColour() const override { return m_crFgClr; }
    COLORREF GetBackColour() const override { return m_crBkClr; }
    const LOGFONTW* GetFont() const override;
    std::shared_ptr<const Font> GetGdiFont() const override;
    GridCore* GetOwner() const override { return m_pGrid; }
    GridEditor* GetEditor() const override { return m_pEditWnd; }
    unsigned GetMargin() const override;
    BOOL UsesDefaultFont() const override { return m_plfFont == nullptr; }
    BOOL IsEditing() const override { return m_bEditing; }

    void Reset() override;

    BOOL BeginEdit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned nChar) override;
    void StopEdit() override;
    void EditingEnded() override;

    static constexpr std::uint32_t kDefaultFormat = 0xFFFFFFFFu;
    static constexpr unsigned kDefaultMargin = 0xFFFFFFFFu;

    // The text without a copy, for sorting and copying large ranges.
    const QString& textRef() const { return m_strText; }

protected:
    QString m_strText;
    LParam m_lParam = 0;
    int m_nImage = -1;
    std::uint32_t m_nFormat = kDefaultFormat;
    COLORREF m_crFgClr = 0xFF000000u;
    COLORREF m_crBkClr = 0xFF000000u;
    unsigned m_nMargin = kDefaultMargin;
    bool m_bEditing = false;
    std::unique_ptr<LOGFONTW> m_plfFont;
    GridCore* m_pGrid = nullptr;
    GridEditor* m_pEditWnd = nullptr;
};
