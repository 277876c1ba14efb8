#include "ClockContentCache.h"

#include "TextEffectState.h"

#include <cstring>

bool ClockContentCache::holds(const TextEffectState& window, std::int64_t second) const
{
    // The text drawn straight onto the frame (picture mode 0) is drawn every tick.
    const int mode = window.m_effect.nPictureMode;
    return m_valid && (mode == 1 || mode == 2) && second == m_second && window.m_rcClient == m_client &&
           window.m_dcPage.image().cacheKey() == m_pageKey &&
           window.m_dcStrip.image().cacheKey() == m_stripKey &&
           window.m_dcFrame.image().cacheKey() == m_frameKey &&
           std::memcmp(&window.m_effect, &m_effect, sizeof m_effect) == 0;
}

void ClockContentCache::remember(const TextEffectState& window, std::int64_t second)
{
    m_valid = true;
    m_effect = window.m_effect;
    m_second = second;
    m_client = window.m_rcClient;
    m_pageKey = window.m_dcPage.image().cacheKey();
    m_stripKey = window.m_dcStrip.image().cacheKey();
    m_frameKey = window.m_dcFrame.image().cacheKey();
}
