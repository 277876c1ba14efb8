#include "ClockContentCache.h"

#include "DrawingObjects.h"
#include "TextEffectState.h"

#include <cstring>

namespace {

// The cache key of the item's background picture (0 without one): a picture drawn on
// under the same handle is another picture.
qint64 backgroundKeyOf(const WINDOWEFFECTBLOCK& effect)
{
    if (!effect.bBackPicture)
        return 0;
    const std::shared_ptr<Surface> picture = DrawingObjects::bitmap(effect.hPicture);
    return picture ? picture->image().cacheKey() : 0;
}

} // namespace

const Surface* ClockContentCache::contentPicture(const TextEffectState& window)
{
    return window.sourcePicture();
}

bool ClockContentCache::contentIsWhole(const WINDOWEFFECTBLOCK& effect)
{
    // A transparent page without a background picture is not painted at all.
    return effect.nPictureMode == PictureMode::Text ||
           (effect.nPictureMode == PictureMode::Picture && (effect.bBackPicture || !effect.bTransparent));
}

ClockContentCache::Held ClockContentCache::held(const TextEffectState& window, const Surface& picture,
                                                const Content& content)
{
    Held h;
    h.valid = true;
    h.content = content;
    h.key = picture.image().cacheKey();
    h.client = window.m_rcClient;
    h.background = backgroundKeyOf(window.m_effect);
    return h;
}

const ClockContentCache::Content* ClockContentCache::still(const Held& held, const TextEffectState& window,
                                                           const Surface* picture)
{
    if (!held.valid || !picture || picture->image().cacheKey() != held.key ||
        window.m_rcClient != held.client || backgroundKeyOf(window.m_effect) != held.background)
        return nullptr;
    return &held.content;
}

bool ClockContentCache::holds(const TextEffectState& window, std::int64_t second) const
{
    // The text drawn straight onto the frame (picture mode 0) is drawn every tick.
    const int mode = window.m_effect.nPictureMode;
    if (mode != PictureMode::Picture && mode != PictureMode::Text)
        return false;
    const Content* shown = frameContent(window);
    return shown && shown->second == second &&
           std::memcmp(&window.m_effect, &shown->effect, sizeof shown->effect) == 0;
}

const ClockContentCache::Content* ClockContentCache::sourceContent(const TextEffectState& window) const
{
    return still(m_source, window, contentPicture(window));
}

const ClockContentCache::Content* ClockContentCache::frameContent(const TextEffectState& window) const
{
    return still(m_frame, window, &window.m_dcFrame);
}

void ClockContentCache::remember(const TextEffectState& window, std::int64_t second, bool withClock)
{
    const Content content{window.m_effect, second, withClock};
    m_frame = held(window, window.m_dcFrame, content);
    const Surface* picture = contentPicture(window);
    // The analogue clock is drawn on the page: in mode 2 the strip shown holds no clock.
    if (picture && (!withClock || (window.m_effect.nPictureMode == PictureMode::Picture &&
                                   contentIsWhole(window.m_effect))))
        m_source = held(window, *picture, content);
    else
        m_source = Held();
}

void ClockContentCache::contentDrawn(const TextEffectState& window, int source)
{
    // Text drawn onto the frame changes the frame's key, which tells.
    const Surface* picture = source == PictureMode::Picture ? &window.m_dcPage
                             : source == PictureMode::Text  ? &window.m_dcStrip
                                                            : nullptr;
    // Only the picture of the window's picture mode is followed; a page that is not painted
    // at all keeps what it held.
    if (!picture || source != window.m_effect.nPictureMode || !contentIsWhole(window.m_effect))
        return;
    if (picture->clip()) {
        m_source = Held();
        return;
    }
    m_source = held(window, *picture, Content{window.m_effect, 0, false});
}
