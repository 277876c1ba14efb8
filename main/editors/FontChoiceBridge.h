#pragma once

#include "Colour.h"
#include "LogFont.h"

// The font dialog of the panels, asked through the process-wide prompter so that tests
// script it: the dialog opens with `font` and `colour`; on OK both take the choice.
// GUI thread only.
namespace FontChoiceBridge {

// False (nothing changed) when the dialog is cancelled.
bool ask(LOGFONTW& font, COLORREF& colour);

} // namespace FontChoiceBridge
