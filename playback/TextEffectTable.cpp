#include "TextEffectTable.h"

#include "ClockEffects.h"
#include "MoveScanEffects.h"

#include <array>

namespace {

// Effects that only draw: the item never ends by itself.
template <void (*draw)(TextEffectState&)> EffectNext drawOnly(TextEffectState& state)
{
    draw(state);
    return EffectNext::GoOn;
}

constexpr int kFirstId = 4000;
constexpr int kLastId = 4200;

const std::vector<TextEffect> kEffects = {
    {4000, "IS_SHOWSTATIC", &MoveScanEffects::showStatic},
    {4001, "IS_MOVE_LEFT", &MoveScanEffects::moveLeft},
    {4002, "IS_MOVE_RIGHT", &MoveScanEffects::moveRight},
    {4003, "IS_MOVE_DOWN", &MoveScanEffects::moveDown},
    {4004, "IS_MOVE_UP", &MoveScanEffects::moveUp},
    {4005, "IS_SCAN_LEFT", &MoveScanEffects::scanLeft},
    {4006, "IS_SCAN_RIGHT", &MoveScanEffects::scanRight},
    {4007, "IS_SCAN_DOWN", &MoveScanEffects::scanDown},
    {4008, "IS_SCAN_UP", &MoveScanEffects::scanUp},
    // Clock, date and countdown windows: the effect list has no entry for them.
    {4100, "", &drawOnly<&ClockEffects::countdown>},
    {4101, "", &drawOnly<&ClockEffects::dateYearFirst>},
    {4102, "", &drawOnly<&ClockEffects::dateDayFirst>},
    {4103, "", &drawOnly<&ClockEffects::dateChinese>},
    {4104, "", &drawOnly<&ClockEffects::analogClock>},
};

// Dispatch by id - 4000 over the whole id range, built once from the rows.
using Dispatch = std::array<TextEffectFunction, kLastId - kFirstId + 1>;

Dispatch buildDispatch()
{
    Dispatch dispatch{};
    for (const TextEffect& effect : kEffects)
        if (effect.id >= kFirstId && effect.id <= kLastId)
            dispatch[std::size_t(effect.id - kFirstId)] = effect.run;
    return dispatch;
}

} // namespace

const std::vector<TextEffect>& textEffects()
{
    return kEffects;
}

TextEffectFunction findTextEffect(int id)
{
    static const Dispatch dispatch = buildDispatch();
    if (id < kFirstId || id > kLastId)
        return nullptr;
    return dispatch[std::size_t(id - kFirstId)];
}
