#include "EffectFileEffect.h"

namespace EffectFileEffect {

EffectNext play(TextEffectState& state)
{
    EffectFilePlayback& file = state.m_effectFile;
    // The preparing call at position 0 draws the first frame; a file that cannot be played
    // ends the item on the first tick.
    if (!file.loaded())
        return state.m_nPos > 0 ? EffectNext::Finish : EffectNext::GoOn;
    const auto frame = std::uint32_t(state.m_nPos);
    if (frame > std::uint32_t(file.values().nFrameCount))
        return EffectNext::Finish;
    file.drawFrameInto(frame, state.m_dcFrame, QRect(0, 0, state.clientWidth(), state.clientHeight()));
    return EffectNext::GoOn;
}

} // namespace EffectFileEffect
