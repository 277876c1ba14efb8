#pragma once

#include "Colour.h"

#include <optional>

class CColorButton;

// Colour choices of the controls and their owners, asked through the process-wide prompter
// so that tests script them. GUI thread only.
namespace ColorChoice {

// The colour the user chose, starting from `initial`; nothing when the choice was cancelled.
std::optional<COLORREF> ask(COLORREF initial);
// Asks with the swatch's colour and shows the chosen one; false when cancelled.
bool chooseFor(CColorButton& button);

} // namespace ColorChoice
