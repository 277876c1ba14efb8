#include "EffectDriver.h"

EffectDriver::EffectDriver(const QSize& size, const QPoint& origin)
    : m_window(CShowTextDlg::create(kParent, QRect(origin, size))), m_rect(origin, size)
{
    m_window->SetThreadId(kCallerThread);
}

HeadlessPlatform::Window& EffectDriver::shell() const
{
    return *m_platform.window(m_window->GetSafeHwnd());
}

void EffectDriver::play(const WINDOWEFFECTBLOCK& effect)
{
    m_ticks = 0;
    m_endTick = -1;
    m_postsBefore = m_platform.posts().size();
    shell().setVisible(true);
    m_window->SetStopped(0);
    m_window->SetEffect(m_rect, effect);
    m_window->StartEffect();
}

bool EffectDriver::tick()
{
    if (!shell().fireTimer(CShowTextDlg::kFrameTimer))
        return false;
    ++m_ticks;
    if (m_endTick < 0 && m_platform.posts().size() > m_postsBefore)
        m_endTick = m_ticks;
    return true;
}

int EffectDriver::runUntilEnd(int maxTicks)
{
    while (m_endTick < 0 && m_ticks < maxTicks && tick()) {
    }
    return m_endTick;
}
