#pragma once

#include "Colour.h"

// The desktop's colours by their system index, from the application's palette; the classic
// desktop values when no GUI application exists. GUI thread.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// "Use the default" for a colour setting.
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

namespace SystemColours {

COLORREF colour(int index);

} // namespace SystemColours
