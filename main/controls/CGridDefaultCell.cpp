/*
 * Builds a default cell that starts with single-line, vertically centred, end-ellipsis text in the
 * system message font. Each font it is given sets its margin and its default cell size, and its
 * state always includes read-only.
 */
#include "CGridDefaultCell.h"

#include "Font.h"
#include "FontFaceTable.h"
#include "GridDefs.h"
#include "TextFormatFlags.h"

#include <QGuiApplication>

CGridDefaultCell::CGridDefaultCell()
{
    m_nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    const LOGFONTW message =
        qGuiApp ? FontFaceTable::systemLogFont(FontFaceTable::SystemFont::Message) : LOGFONTW{};
    SetFont(&message);
}

CGridDefaultCell::~CGridDefaultCell() = default;

void CGridDefaultCell::SetFont(const LOGFONTW* font)
{
    if (!font)
        return;
    m_lfFont = *font;
    // Without a GUI application, a margin of 3 and a size of 40x16 are used.
    if (!qGuiApp) {
        // No screen to measure on.
        m_font.reset();
        SetMargin(3);
        m_Size = QSize(40, 16);
        return;
    }
    m_font = std::make_shared<const Font>(m_lfFont);
    SetMargin(unsigned(m_font->textExtent(QStringLiteral(" ")).width()));
    const QSize extent = m_font->textExtent(QStringLiteral(" XXXXXXXXXXXX "));
    // The height is the sample text's height scaled by 3/2 with integer division, so 15 becomes
    // 22.
    m_Size = QSize(extent.width(), extent.height() * 3 / 2);
}

std::uint32_t CGridDefaultCell::GetState() const
{
    return CGridCell::GetState() | GVIS_READONLY;
}
