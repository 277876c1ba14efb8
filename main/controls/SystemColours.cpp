/*
 * Maps system colour indices to COLORREF values through a fixed table that pairs each index with a
 * palette role and a classic value. colour scans the table for the index and reads the role from
 * the application palette when a GUI application exists, or else returns the classic value.
 * Indices that are absent from the table give 0.
 */
#include "SystemColours.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct ColourRole
{
    int index;
    QPalette::ColorRole role;
    COLORREF classic;
};

// Aliases that share a number, such as COLOR_3DFACE and COLOR_BTNFACE at 15, find the same entry.
const ColourRole kRoles[] = {
    {COLOR_WINDOW, QPalette::Base, 0xFFFFFF},
    {COLOR_WINDOWTEXT, QPalette::Text, 0x000000},
    {COLOR_HIGHLIGHT, QPalette::Highlight, makeColourRef(0x0A, 0x24, 0x6A)},
    {COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText, 0xFFFFFF},
    {COLOR_BTNFACE, QPalette::Button, 0xC8D0D4},
    {COLOR_BTNSHADOW, QPalette::Dark, 0x808080},
    {COLOR_3DHIGHLIGHT, QPalette::Light, 0xFFFFFF},
    {COLOR_3DDKSHADOW, QPalette::Shadow, 0x404040},
    {COLOR_3DLIGHT, QPalette::Midlight, 0xC8D0D4},
    {COLOR_INFOTEXT, QPalette::ToolTipText, 0x000000},
    {COLOR_INFOBK, QPalette::ToolTipBase, 0xE1FFFF},
};

} // namespace

namespace SystemColours {

COLORREF colour(int index)
{
    for (const ColourRole& entry : kRoles) {
        if (entry.index != index)
            continue;
        // Before a QGuiApplication exists there is no palette to read, so the table's classic
        // value stands in.
        if (!qGuiApp)
            return entry.classic;
        // The Active group is read, so the result does not vary with any window's focus state.
        const QColor c = QGuiApplication::palette().color(QPalette::Active, entry.role);
        return makeColourRef(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
    }
    // An unlisted index returns 0, which is the same value the table gives for the text colours.
    return 0;
}

} // namespace SystemColours
