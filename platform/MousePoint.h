#pragma once

#include "Message.h"

#include <QPoint>

#include <cstdint>

// Mouse messages carry the point in their LParam as two signed 16-bit words, x low and y high.
// Pure functions; any thread.

inline LParam mousePointParameter(const QPoint& point)
{
    return LParam((std::uint32_t(std::uint16_t(point.y())) << 16) | std::uint16_t(point.x()));
}

inline QPoint mousePointOf(LParam lParam)
{
    return QPoint(std::int16_t(std::uint32_t(lParam) & 0xFFFF),
                  std::int16_t((std::uint32_t(lParam) >> 16) & 0xFFFF));
}
