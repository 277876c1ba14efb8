/*
 * Opens the prompter's font dialog with the record's font and colour, and on OK copies the choice
 * back into the LOGFONTW fields and the COLORREF.
 */
#include "FontChoiceBridge.h"

#include "Font.h"
#include "Prompter.h"

#include <cmath>

namespace FontChoiceBridge {

bool ask(LOGFONTW& font, COLORREF& colour)
{
    const FontChoice initial{Font(font).qfont(), QColor::fromRgb(pixelFromColourRef(colour))};
    const std::optional<FontChoice> chosen = Prompter::instance().chooseFont(initial);
    if (!chosen)
        return false;
    const QFont& qfont = chosen->font;
    // The face is copied as is. A point size is turned into pixels at 96 per inch, so 12 pt gives
    // lfHeight -16. A font with neither size keeps its old height.
    font.setFace(qfont.family());
    // Character heights in pixels, as the records keep them.
    if (qfont.pixelSize() > 0)
        font.lfHeight = -qfont.pixelSize();
    else if (qfont.pointSizeF() > 0)
        font.lfHeight = -int(std::lround(qfont.pointSizeF() * 96.0 / 72.0));
    // Only two weights are kept, 700 for bold and 400 for everything else.
    font.lfWeight = qfont.bold() ? 700 : 400;
    font.lfItalic = qfont.italic() ? 1 : 0;
    font.lfUnderline = qfont.underline() ? 1 : 0;
    font.lfStrikeOut = qfont.strikeOut() ? 1 : 0;
    // An invalid colour from the dialog leaves `colour` as it was.
    if (chosen->color.isValid())
        colour = colourRefFromPixel(chosen->color.rgb());
    return true;
}

} // namespace FontChoiceBridge
