#pragma once

#include "Handle.h"

#include <cstdint>
#include <functional>
#include <memory>

class FunctionTarget;

// One window timer of a dialog: ticks arrive as WM_TIMER on the thread that constructed it
// (the GUI thread), measured on Clock::instance(), so tests drive it with a simulated clock.
// A tick that falls due while the timer is stopped or destroyed is never delivered.
class DialogTimer
{
public:
    explicit DialogTimer(std::function<void()> onTick);
    ~DialogTimer();
    DialogTimer(const DialogTimer&) = delete;
    DialogTimer& operator=(const DialogTimer&) = delete;

    // Starts or restarts the timer with the period in milliseconds.
    void start(std::uint32_t periodMs);
    void stop();
    bool isActive() const { return m_active; }

private:
    std::function<void()> m_onTick;
    std::shared_ptr<FunctionTarget> m_target;
    Handle m_handle = kNoHandle;
    bool m_active = false;
};
