#pragma once

#include "WindowAttribute.h"

#include <QRect>

#include <cstdint>

struct TextEffectState;

// Remembers what a clock, date or countdown window last laid out and showed, so that the
// ticks within one second neither lay it out nor copy it again. The frame is taken as
// still showing it while the window's effect block (its text included), effect area and
// second match and none of its pictures has been drawn on since (a QImage's cache key
// changes with every writing access). Owner thread of the window.
class ClockContentCache
{
public:
    // True when `window`'s frame shows what was laid out for its effect block at `second`.
    bool holds(const TextEffectState& window, std::int64_t second) const;
    // Records the content just laid out and shown in the frame.
    void remember(const TextEffectState& window, std::int64_t second);

private:
    bool m_valid = false;
    WINDOWEFFECTBLOCK m_effect{};
    std::int64_t m_second = 0;
    QRect m_client;
    qint64 m_pageKey = 0;
    qint64 m_stripKey = 0;
    qint64 m_frameKey = 0;
};
