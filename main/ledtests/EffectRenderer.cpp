#include "EffectRenderer.h"

#include "EffectModes.h"
#include "Surface.h"

COLORREF EffectRenderer::effectColour(const EFFECTPARAM& effect, std::uint32_t index)
{
    return EffectModes::pickColour(EffectModes::valuesOf(effect, EffectModes::StackSides::DesignersAngles),
                                   index);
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
    EffectModes::drawFrame(surface, EffectModes::valuesOf(effect, EffectModes::StackSides::DesignersAngles),
                           tick);
}
