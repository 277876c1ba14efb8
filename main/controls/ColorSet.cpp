/*
 * Builds the colour set offered when no usable colour library can be read.
 */
#include "ColorSet.h"

COLORSET defaultColorSet(const QString& name)
{
    COLORSET set;
    set.bGradientTransition = 1;
    set.nTransitionMode = 1;
    set.nTransitionValue = 8;
    set.vecColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    set.strName = name;
    return set;
}
