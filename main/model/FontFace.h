#pragma once

#include "WinTypes.h"

#include <QString>

// The face name of a font record as text. Any thread.
QString faceName(const LOGFONTW& font);
// Stores `face` in the record's 32-unit field, keeping at most 31 units and the terminator.
void setFaceName(LOGFONTW& font, const QString& face);

// The desktop's default user-interface font as the program model uses it: 12-pixel characters,
// normal weight, the Chinese character set, face "宋体".
LOGFONTW defaultGuiFont();
