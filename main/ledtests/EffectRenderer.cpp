#include "EffectRenderer.h"

#include "EffectModes.h"
#include "Surface.h"

#include <algorithm>
#include <iterator>

namespace {

// The designer converts degrees with this value of pi; angles are turned back with it.
constexpr double kPi = 3.1415926535;

// The side of a stack: the designer stores exactly these four angles, which are compared
// as they stand, since turning them back into degrees may fall just short of a whole number.
int stackTurnOf(double angle)
{
    const double sides[4] = {0.0, 1.57079632675, 3.1415926535, 4.71238898025};
    const auto side = std::find(std::begin(sides), std::end(sides), angle);
    return side == std::end(sides) ? -1 : 90 * int(side - std::begin(sides));
}

EffectModes::Values valuesOf(const EFFECTPARAM& effect)
{
    EffectModes::Values v;
    v.mode = effect.nEffectKind;
    v.bandWidth = effect.nStep;
    v.moveDegrees = static_cast<std::int32_t>(effect.dAngle * 180.0 / kPi);
    v.stackTurn = stackTurnOf(effect.dAngle);
    v.rampVariant = effect.nColorScheme;
    v.outward = effect.bDiffuseOut;
    v.shape = effect.nDiffuseShape;
    v.useSecondList = effect.bGradientTransition;
    v.clockwise = effect.bClockwise;
    v.bandVariant = effect.nSymmetricMode;
    v.firstList = effect.vecKeyColors;
    v.secondList = effect.vecTransColors;
    return v;
}

} // namespace

COLORREF EffectRenderer::effectColour(const EFFECTPARAM& effect, std::uint32_t index)
{
    return EffectModes::pickColour(valuesOf(effect), index);
}

void EffectRenderer::drawFrame(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    if (surface.isNull())
        return;
    // Every kind divides by its step: a record without one gets black (flash) or nothing.
    if (effect.nStep <= 0) {
        if (effect.nEffectKind == Flash && !effect.vecKeyColors.empty())
            surface.fill(0);
        return;
    }
    EffectModes::drawFrame(surface, valuesOf(effect), tick);
}
