#pragma once

#include "WindowAttribute.h"

#include <QRect>

#include <cstdint>

class Surface;
struct TextEffectState;

// Remembers what a clock, date or countdown window last laid out and showed, so that the
// ticks within one second neither lay it out nor copy it again, and the first tick of a
// second redraws and copies only what the new second changes. Two pictures are followed:
// the frame, and the content the frame is copied from (the page in picture mode 1, the
// strip in mode 2). What one holds is known while the window's effect area, that picture
// and the item's background picture have not been drawn on since (a QImage's cache key
// changes with every writing access); anything else that draws there, a new item, a new
// size or a changed picture makes it unknown, and the content is built whole again.
// Owner thread of the window.
class ClockContentCache
{
public:
    // What a picture holds: the content of `effect` (its text included), with the analogue
    // clock of `second` drawn over it where `withClock`.
    struct Content
    {
        WINDOWEFFECTBLOCK effect{};
        std::int64_t second = 0;
        bool withClock = false;
    };

    // True when `window`'s frame shows what was laid out for its effect block at `second`.
    bool holds(const TextEffectState& window, std::int64_t second) const;
    // What the content picture of `window`'s picture mode holds, or null when unknown.
    const Content* sourceContent(const TextEffectState& window) const;
    // What `window`'s frame shows, or null when unknown.
    const Content* frameContent(const TextEffectState& window) const;

    // Records the content just laid out for `second` and shown in the frame. Content that
    // depends on what the picture held before (a transparent page without a background
    // picture under the analogue clock), or is not shown (the clock in mode 2), is not
    // recorded as held.
    void remember(const TextEffectState& window, std::int64_t second, bool withClock);
    // Called by the window each time it has composed its content for picture mode `source`:
    // the page or strip then holds the content of the window's effect block without a clock,
    // unless it was drawn through a clip.
    void contentDrawn(const TextEffectState& window, int source);

    // The picture that holds the content in `effect`'s picture mode: the page (1), the
    // strip (2), else null.
    static const Surface* contentPicture(const TextEffectState& window);
    // Whether composing the content paints all of it, so that it does not depend on what
    // the picture held before.
    static bool contentIsWhole(const WINDOWEFFECTBLOCK& effect);

private:
    struct Held
    {
        bool valid = false;
        Content content;
        qint64 key = 0;        // the picture's cache key
        QRect client;          // the effect area
        qint64 background = 0; // the background picture's cache key
    };
    static Held held(const TextEffectState& window, const Surface& picture, const Content& content);
    static const Content* still(const Held& held, const TextEffectState& window, const Surface* picture);

    Held m_source;
    Held m_frame;
};
