/*
 * Stores an ordinary cell's values, and falls back to the default cell chosen for the cell's fixed
 * row and column state whenever the format, font or margin is left at its sentinel. Editing goes
 * through an in-place editor made by the grid's window: BeginEdit creates it, StopEdit asks it to
 * finish, and EditingEnded clears the flag and pointer once the edit is over.
 */
#include "CGridCell.h"

#include "CGridDefaultCell.h"
#include "Font.h"
#include "GridCore.h"
#include "GridEditor.h"
#include "WindowStyles.h"

#include <QGuiApplication>

#include <new>

CGridCell::CGridCell() = default;

CGridCell::~CGridCell() = default;

CGridCell& CGridCell::operator=(const CGridCell& cell)
{
    CGridCellBase::operator=(cell);
    return *this;
}

// A null font drops the cell's own copy, so the default cell's font applies again. Otherwise the
// font is copied into storage that is allocated once and then reused; if that allocation fails,
// the cell keeps no font of its own.
void CGridCell::SetFont(const LOGFONTW* font)
{
    if (!font) {
        m_plfFont.reset();
        return;
    }
    if (!m_plfFont) {
        auto* copy = new (std::nothrow) LOGFONTW;
        if (!copy)
            return;
        m_plfFont.reset(copy);
    }
    *m_plfFont = *font;
}

std::uint32_t CGridCell::GetFormat() const
{
    if (m_nFormat != kDefaultFormat)
        return m_nFormat;
    const CGridDefaultCell* def = FindDefaultCell();
    return def ? def->GetFormat() : 0;
}

const LOGFONTW* CGridCell::GetFont() const
{
    if (m_plfFont)
        return m_plfFont.get();
    const CGridDefaultCell* def = FindDefaultCell();
    return def ? def->GetFont() : nullptr;
}

std::shared_ptr<const Font> CGridCell::GetGdiFont() const
{
    if (m_plfFont) {
        if (m_pGrid)
            return m_pGrid->FontFor(*m_plfFont);
        // Without an owning grid, a new font is made on each call, and only when a GUI application
        // exists.
        return qGuiApp ? std::make_shared<const Font>(*m_plfFont) : nullptr;
    }
    const CGridDefaultCell* def = FindDefaultCell();
    return def ? def->GetGdiFont() : nullptr;
}

unsigned CGridCell::GetMargin() const
{
    if (m_nMargin != kDefaultMargin)
        return m_nMargin;
    const CGridDefaultCell* def = FindDefaultCell();
    return def ? def->GetMargin() : 0;
}

void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_strText.clear();
    m_lParam = 0;
    m_nImage = -1;
    m_nFormat = kDefaultFormat;
    m_crFgClr = 0xFF000000u;
    m_crBkClr = 0xFF000000u;
    m_nMargin = kDefaultMargin;
    m_bEditing = false;
    m_plfFont.reset();
    m_pGrid = nullptr;
    m_pEditWnd = nullptr;
}

BOOL CGridCell::BeginEdit(int row, int col, QRect rect, QPoint, unsigned id, unsigned nChar)
{
    // A call made while already editing forwards the key to the open editor instead of opening a
    // second one.
    if (m_bEditing) {
        if (m_pEditWnd)
            m_pEditWnd->PassChar(nChar);
        return 1;
    }
    const std::uint32_t format = GetFormat();
    // Right alignment wins over centre, so a format with both DT_RIGHT and DT_CENTER gives
    // ES_RIGHT.
    const std::uint32_t style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : ES_LEFT;
    GridWindow* window = m_pGrid ? m_pGrid->GetWindow() : nullptr;
    // The flag is set first: the editor may report back while it is being made.
    m_bEditing = true;
    m_pEditWnd = window ? window->createInPlaceEditor(rect, style, id, row, col, GetText(), nChar) : nullptr;
    // Without a window there is no editor, and so no edit.
    m_bEditing = m_pEditWnd != nullptr;
    return 1;
}

void CGridCell::StopEdit()
{
    if (m_pEditWnd)
        m_pEditWnd->FinishEdit();
}

void CGridCell::EditingEnded()
{
    m_bEditing = false;
    m_pEditWnd = nullptr;
}
