/*
 * Draws LED test patterns into the off-screen surface m_bmpBack and asks for a repaint through
 * m_hooks.invalidate. Each Start call resets the colours and counters for its pattern and starts
 * its own timer. Ticks arrive as WM_TIMER messages through the registered target, and OnTimer
 * routes each one to its tick function. The fade, line-scan and grid ticks share m_clrColors,
 * m_nColorCount and the counters; the effect preview draws into a separate surface and copies it
 * over. FillColor, DrawCross and DrawGrayScale draw once, without a timer. A Start call does not
 * kill other timers; KillTestTimers stops every id from TimerFade to TimerEffect.
 */
#include "CLedTestStc.h"

#include "EffectRenderer.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "Timers.h"
#include "UnaidedObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {
constexpr int kDefaultWidth = 128;
constexpr int kDefaultHeight = 102;

// A remainder in 0..divisor-1 for any sign of `value` (divisor > 0).
int positiveMod(int value, int divisor)
{
    // Example: positiveMod(-3, 5) gives a remainder of -3, which becomes 2.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}
} // namespace

CLedTestStc::CLedTestStc()
    : m_target(std::make_shared<FunctionTarget>(
          [this](const Message& message) { return handleMessage(message); })),
      m_bmpBack(kDefaultWidth, kDefaultHeight)
{
    // The target's lambda captures this; the destructor unregisters the handle so the lambda is
    // not called afterwards.
    m_handle = registerTarget(m_target);
    m_bmpBack.fill(0);
}

CLedTestStc::~CLedTestStc()
{
    // Forgets the timers too; a tick still queued is dropped, never delivered to a freed control.
    unregisterTarget(m_handle);
}

LResult CLedTestStc::handleMessage(const Message& message)
{
    // Other messages are ignored, and the result is always 0.
    if (message.message == WM_TIMER)
        OnTimer(static_cast<int>(message.wParam));
    return 0;
}

void CLedTestStc::MoveWindow(const QRect& rect)
{
    // Negative sizes become 0. The surface keeps its size until ResizeBuffer is called.
    m_rect = QRect(rect.x(), rect.y(), std::max(0, rect.width()), std::max(0, rect.height()));
    invalidate();
}

// Only ids the platform accepted are recorded in m_activeTimers.
void CLedTestStc::SetTimer(int id, std::uint32_t periodMs)
{
    // The platform raises a zero or tiny period to its minimum.
    if (setTimer(m_handle, static_cast<WParam>(id), Timeout(periodMs)))
        m_activeTimers.insert(id);
}

void CLedTestStc::KillTimer(int id)
{
    killTimer(m_handle, static_cast<WParam>(id));
    // The id is erased even if it was never recorded.
    m_activeTimers.erase(id);
}

void CLedTestStc::ResizeBuffer()
{
    // The surface is at least 1x1, even for an empty rectangle.
    m_bmpBack = Surface(std::max(1, m_rect.width()), std::max(1, m_rect.height()));
    m_bmpBack.fill(0);
}

void CLedTestStc::KillTestTimers()
{
    for (int id = TimerFade; id <= TimerEffect; ++id)
        KillTimer(id);
}

void CLedTestStc::invalidate()
{
    if (m_hooks.invalidate)
        m_hooks.invalidate();
}

void CLedTestStc::resetCounters()
{
    m_nColorIndex = 0;
    m_nFadeStep = 0;
    m_nLineY = 0;
    m_nLineX = 0;
}

int CLedTestStc::copyColours(const COLORREF* colours, int count, int limit)
{
    // Null colours give a count of 0; otherwise the count is clamped to 0..limit.
    m_nColorCount = colours ? std::clamp(count, 0, limit) : 0;
    for (int i = 0; i < m_nColorCount; ++i)
        m_clrColors[i] = colours[i];
    return m_nColorCount;
}

void CLedTestStc::FillColor(COLORREF colour)
{
    m_bmpBack.fill(colour);
    invalidate();
}

void CLedTestStc::StartFadeCycle(std::uint32_t periodMs, const COLORREF* colours, int count)
{
    m_bmpBack.fill(0);
    copyColours(colours, count, kMaxColours);
    resetCounters();
    SetTimer(TimerFade, periodMs);
}

void CLedTestStc::fadeTick()
{
    // Each colour runs through steps 0..kFadeSteps-1. The level equals the step below 256, then
    // falls as kFadeSteps-1-step; for example step 300 gives kFadeSteps-301.
    if (m_nFadeStep >= kFadeSteps) {
        ++m_nColorIndex;
        m_nFadeStep = 0;
    }
    // Wraps back to the first colour, including when a restart left fewer colours.
    if (m_nColorIndex >= m_nColorCount)
        m_nColorIndex = 0;
    // With no colours the tick draws nothing and the counters stay as they are.
    if (m_nColorCount == 0)
        return;
    const COLORREF colour = m_clrColors[m_nColorIndex];
    // The colour's bytes only pick the channels that ramp: 0x000080 ramps red to full 255.
    const auto level =
        static_cast<std::uint8_t>(m_nFadeStep < 256 ? m_nFadeStep : kFadeSteps - 1 - m_nFadeStep);
    const COLORREF step =
        makeColourRef(redOf(colour) ? level : 0, greenOf(colour) ? level : 0, blueOf(colour) ? level : 0);
    m_bmpBack.fill(step);
    // A frame goes out only when both hooks are set and sendTestFrame answers true.
    if (m_hooks.sendTestFrame && m_hooks.sendOneFrame && m_hooks.sendTestFrame())
        m_hooks.sendOneFrame(step);
    invalidate();
    ++m_nFadeStep;
}

void CLedTestStc::horizontalLine(Surface& surface, int y, COLORREF colour)
{
    // Intersecting with the surface's rectangle makes a line out of range draw nothing.
    surface.fillRect(QRect(0, y, surface.width(), 1) & surface.rect(), colour);
}

void CLedTestStc::verticalLine(Surface& surface, int x, COLORREF colour)
{
    surface.fillRect(QRect(x, 0, 1, surface.height()) & surface.rect(), colour);
}

void CLedTestStc::StartLineScan(std::uint32_t periodMs, const COLORREF* colours, int count,
                                std::uint8_t flags)
{
    m_bmpBack.fill(0);
    copyColours(colours, count, kMaxColours);
    resetCounters();
    m_byFlags = flags;
    SetTimer(TimerLineScan, periodMs);
}

void CLedTestStc::lineScanTick()
{
    // A control made smaller since the last tick starts over at the edge as well.
    if (m_nLineX >= m_rect.width())
        m_nLineX = 0;
    if (m_nLineY >= m_rect.height())
        m_nLineY = 0;
    // Composed apart, so the window never shows a half-drawn frame; the last colour lies on
    // the current position and the others trail behind it.
    Surface frame(m_bmpBack.width(), m_bmpBack.height());
    frame.fill(0);
    // With 3 colours and m_nLineX 5, the vertical lines fall at x 3, 4 and 5, with colour 2 at 5.
    // Early on, lines at negative positions are clipped away.
    for (int i = 0; i < m_nColorCount; ++i) {
        if (m_byFlags & TESTPARAM::FlagVertical)
            verticalLine(frame, m_nLineX + 1 + i - m_nColorCount, m_clrColors[i]);
        if (m_byFlags & TESTPARAM::FlagHorizontal)
            horizontalLine(frame, m_nLineY - m_nColorCount + 1 + i, m_clrColors[i]);
    }
    // Both counters advance every tick, even when only one direction is drawn.
    ++m_nLineX;
    ++m_nLineY;
    m_bmpBack = std::move(frame);
    invalidate();
}

void CLedTestStc::DrawCross(COLORREF colour, const POINT* point, std::uint8_t flags)
{
    m_bmpBack.fill(0);
    // A null point leaves the surface black.
    if (point) {
        if (flags & TESTPARAM::FlagVertical)
            verticalLine(m_bmpBack, point->x, colour);
        if (flags & TESTPARAM::FlagHorizontal)
            horizontalLine(m_bmpBack, point->y, colour);
        // The lamp at the point lights even with no line chosen.
        m_bmpBack.setPixel(point->x, point->y, pixelFromColourRef(colour));
    }
    invalidate();
}

void CLedTestStc::StartGrid(const COLORREF* colours, int count, int spacing, std::uint32_t periodMs,
                            std::uint8_t flags)
{
    copyColours(colours, count, kMaxGridColours);
    // The background is the entry at index kMaxColours - 1 of the given array, whatever the count.
    m_clrBackground = colours ? colours[kMaxColours - 1] : 0;
    m_nSpacing = spacing;
    // The offset starts at the spacing and grows by one each tick, while the colour index steps
    // through the list.
    m_nGridOffset = spacing;
    resetCounters();
    m_byFlags = flags;
    SetTimer(TimerGrid, periodMs);
}

void CLedTestStc::gridTick()
{
    if (m_nColorIndex >= m_nColorCount)
        m_nColorIndex = 0;
    if (m_nColorCount == 0)
        return;
    m_bmpBack.fill(m_clrBackground);
    CUnaidedObject::DrawCanvas(m_bmpBack, m_nSpacing, m_clrColors[m_nColorIndex], m_nGridOffset, m_byFlags);
    ++m_nColorIndex;
    // Only the offset modulo the spacing is drawn: fold it long before it could overflow.
    if (m_nGridOffset >= INT_MAX / 2)
        m_nGridOffset = positiveMod(m_nGridOffset, m_nSpacing > 0 ? m_nSpacing : kDefaultSpacing);
    ++m_nGridOffset;
    invalidate();
}

void CLedTestStc::DrawGrayScale(DWORD /*value*/, int mode)
{
    // Modes outside 0..5 leave the surface unchanged, and the value argument is not used.
    if (mode < 0 || mode > 5)
        return;
    const int width = m_bmpBack.width();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        int red = 0;
        int green = 0;
        int blue = 0;
        switch (mode) {
        case 0:
            // x % 255 ramps 0..254 and then restarts, so column 255 is black again.
            red = x % 255;
            break;
        case 1:
            green = x % 255;
            break;
        case 2:
            blue = x % 255;
            break;
        case 3:
            red = green = blue = x % 255;
            break;
        case 4: {
            // Example: x = 300 gives u = 300, so green is 45 and red is 0.
            const int u = x % 510;
            if (u <= 255)
                red = u;
            else
                green = u - 255;
            break;
        }
        default: {
            // Column 510 starts the blue ramp at 0 (black), like the other ramps start.
            const int u = x % 765;
            // Example: x = 600 gives u = 600, so blue is 90.
            if (u <= 255)
                red = u;
            else if (u < 510)
                green = u - 255;
            else
                blue = u - 510;
            break;
        }
        }
        row[static_cast<std::size_t>(x)] =
            pixelFromColourRef(makeColourRef(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                             static_cast<std::uint8_t>(blue)));
    }
    QImage& image = m_bmpBack.image();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), row.data(), row.size() * sizeof(std::uint32_t));
    invalidate();
}

void CLedTestStc::StartEffectPreview(const TESTPARAM& param, const QSize& screen, std::uint32_t periodMs)
{
    SetEffectParam(param);
    // The effect surface is screen-sized and at least 1x1. effectTick copies only its top-left
    // part, at the size of m_bmpBack.
    m_bmpEffect = Surface(std::max(1, screen.width()), std::max(1, screen.height()));
    m_bmpEffect.fill(0);
    SetTimer(TimerEffect, periodMs);
}

void CLedTestStc::effectTick()
{
    // The count goes on across previews, so a new one continues where the last stopped.
    m_nEffectTick = m_nEffectTick == INT_MAX ? 0 : m_nEffectTick + 1;
    // The count wraps from INT_MAX to 0, so the cast never sees a negative value.
    EffectRenderer::drawFrame(m_bmpEffect, m_testParam.effect, static_cast<std::uint32_t>(m_nEffectTick));
    m_bmpBack.copyFrom(0, 0, m_bmpBack.width(), m_bmpBack.height(), m_bmpEffect, 0, 0);
    invalidate();
}

void CLedTestStc::OnTimer(int id)
{
    // Unknown timer ids are ignored.
    switch (id) {
    case TimerFade:
        fadeTick();
        break;
    case TimerLineScan:
        lineScanTick();
        break;
    case TimerGrid:
        gridTick();
        break;
    case TimerEffect:
        effectTick();
        break;
    default:
        break;
    }
}
