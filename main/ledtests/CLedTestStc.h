#pragma once

#include "Message.h"
#include "Registry.h" // POINT, DWORD
#include "Surface.h"
#include "TESTPARAM.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class FunctionTarget;

// The test-pattern control that covers the LED output window while a test runs. Every
// pattern is drawn off-screen into the back buffer, which the output window composes above
// the playback windows while the control is shown. Animated patterns run on the control's
// window timers, which tick on the thread that constructed it (the GUI thread) and skip
// missed ticks. GUI thread only; the output window owns it.
class CLedTestStc
{
public:
    enum TimerId
    {
        TimerFade = 1,
        TimerLineScan = 2,
        TimerGrid = 3,
        TimerEffect = 5,
    };

    // What the control asks of its surroundings; every hook may be empty.
    struct Hooks
    {
        std::function<void()> invalidate;           // the output window repaints
        std::function<bool()> sendTestFrame;        // the frame's send-test-frame flag
        std::function<void(COLORREF)> sendOneFrame; // single-colour frame to the sending library
    };

    static constexpr int kMaxColours = 4;
    static constexpr int kMaxGridColours = 3;
    static constexpr int kFadeSteps = 512;
    static constexpr int kDefaultSpacing = 16;

    CLedTestStc();
    ~CLedTestStc();
    CLedTestStc(const CLedTestStc&) = delete;
    CLedTestStc& operator=(const CLedTestStc&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Handle handle() const { return m_handle; }

    // Place and visibility inside the output window's client area.
    void MoveWindow(const QRect& rect);
    QRect geometry() const { return m_rect; }
    void ShowWindow(bool show) { m_bVisible = show; }
    bool isVisible() const { return m_bVisible; }

    void SetTimer(int id, std::uint32_t periodMs);
    void KillTimer(int id);
    bool isTimerActive(int id) const { return m_activeTimers.count(id) != 0; }

    // Recreates the back buffer at the control's size, black.
    void ResizeBuffer();
    // Stops timers 1 to 5, so a new pattern never runs beside an older one.
    void KillTestTimers();
    void FillColor(COLORREF colour);
    void StartFadeCycle(std::uint32_t periodMs, const COLORREF* colours, int count);
    // `colours` holds four colours: up to three line colours and the background.
    void StartGrid(const COLORREF* colours, int count, int spacing, std::uint32_t periodMs,
                   std::uint8_t flags);
    void StartLineScan(std::uint32_t periodMs, const COLORREF* colours, int count, std::uint8_t flags);
    void DrawCross(COLORREF colour, const POINT* point, std::uint8_t flags);
    // Only the mode is used; `value` is kept for callers that pass the same number twice.
    void DrawGrayScale(DWORD value, int mode);
    // Keeps a copy of an effect-preview request.
    void SetEffectParam(const TESTPARAM& param) { m_testParam = param; }
    const TESTPARAM& effectParam() const { return m_testParam; }
    // Plays the designer's effect of `param` on timer 5: the effect buffer gets `screen`'s
    // size and each tick draws one frame there and shows its top-left part.
    void StartEffectPreview(const TESTPARAM& param, const QSize& screen, std::uint32_t periodMs);
    int effectTick() const { return m_nEffectTick; }

    // The timer's tick (WM_TIMER with the timer id).
    void OnTimer(int id);

    const Surface& backBuffer() const { return m_bmpBack; }
    const Surface& effectBuffer() const { return m_bmpEffect; }

private:
    LResult handleMessage(const Message& message);
    void invalidate();
    void resetCounters();
    int copyColours(const COLORREF* colours, int count, int limit);
    void fadeTick();
    void lineScanTick();
    void gridTick();
    void effectTick();
    static void horizontalLine(Surface& surface, int y, COLORREF colour);
    static void verticalLine(Surface& surface, int x, COLORREF colour);

    Hooks m_hooks;
    std::shared_ptr<FunctionTarget> m_target;
    Handle m_handle = kNoHandle;
    std::set<int> m_activeTimers;
    QRect m_rect{0, 0, 128, 102};
    bool m_bVisible = false;

    COLORREF m_clrColors[kMaxColours] = {};
    int m_nColorCount = 0;
    int m_nColorIndex = 0;
    int m_nFadeStep = 0;
    int m_nLineY = 0;
    int m_nLineX = 0;
    int m_nGridOffset = 0;
    std::uint8_t m_byFlags = 0;
    COLORREF m_clrBackground = 0;
    int m_nSpacing = 0;
    TESTPARAM m_testParam;
    int m_nEffectTick = 0;
    Surface m_bmpBack;
    Surface m_bmpEffect; // the effect preview's frame, the LED screen's size
};
