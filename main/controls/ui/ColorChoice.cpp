/*
 * Runs the prompter's colour dialog, converting between COLORREF and Qt pixels both ways. A
 * cancelled or invalid choice gives nothing and leaves a button's colour unchanged.
 */
#include "ColorChoice.h"

#include "CColorButton.h"
#include "Prompter.h"

namespace ColorChoice {

std::optional<COLORREF> ask(COLORREF initial)
{
    const std::optional<QColor> chosen =
        Prompter::instance().chooseColor(QColor::fromRgb(pixelFromColourRef(initial)));
    if (!chosen || !chosen->isValid())
        return std::nullopt;
    return colourRefFromPixel(chosen->rgb());
}

bool chooseFor(CColorButton& button)
{
    const std::optional<COLORREF> chosen = ask(button.GetColor());
    if (!chosen)
        return false;
    button.SetColor(*chosen);
    return true;
}

} // namespace ColorChoice
