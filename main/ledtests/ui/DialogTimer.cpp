/*
 * Each tick arrives as a WM_TIMER message at a registered target, which calls onTick only while
 * m_active is set. start asks for timer id 1 on that handle and records whether this succeeded.
 * stop kills the timer and clears the flag, so late messages are dropped. The destructor
 * unregisters the target.
 */
#include "DialogTimer.h"

#include "MessageIds.h"
#include "MessageTarget.h"
#include "Timers.h"

#include <chrono>

namespace {
constexpr WParam kTimerId = 1;
}

DialogTimer::DialogTimer(std::function<void()> onTick)
    : m_onTick(std::move(onTick)), m_target(std::make_shared<FunctionTarget>([this](const Message& message) {
          if (message.message == WM_TIMER && m_active && m_onTick)
              m_onTick();
          return LResult(0);
      }))
{
    m_handle = registerTarget(m_target);
}

DialogTimer::~DialogTimer()
{
    unregisterTarget(m_handle);
}

void DialogTimer::start(std::uint32_t periodMs)
{
    m_active = setTimer(m_handle, kTimerId, std::chrono::milliseconds(periodMs));
}

void DialogTimer::stop()
{
    killTimer(m_handle, kTimerId);
    m_active = false;
}
