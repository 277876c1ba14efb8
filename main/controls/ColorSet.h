#pragma once

#include "Colour.h"
#include "WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

// One named colour set of the colour library: the effect designer's three transition numbers
// and its key colours, under a name. A value; any thread, one at a time.
struct COLORSET
{
    // 0: the strip shows the colours as plain segments; any other value: as a gradient.
    BOOL bGradientTransition = 0;
    // 0: a fixed number of colours per pair of key colours; any other value: a fixed
    // increment on the channel that changes most.
    std::int32_t nTransitionMode = 0;
    // Colours per pair (mode 0) or the increment (other modes).
    std::int32_t nTransitionValue = 0;
    std::vector<COLORREF> vecColors;
    QString strName;
};

inline bool operator==(const COLORSET& a, const COLORSET& b)
{
    return a.bGradientTransition == b.bGradientTransition && a.nTransitionMode == b.nTransitionMode &&
           a.nTransitionValue == b.nTransitionValue && a.vecColors == b.vecColors && a.strName == b.strName;
}
inline bool operator!=(const COLORSET& a, const COLORSET& b)
{
    return !(a == b);
}

// The built-in set offered when there is no usable library: red, green, blue, yellow and
// white as a gradient in steps of 8, named `name` (the text of "IS_COLOR1").
COLORSET defaultColorSet(const QString& name);
