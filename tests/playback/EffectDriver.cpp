/*
 * Drives one headless text window through an item by firing its frame timer by hand. play resets
 * the tick count and notes how many messages had been posted so far. tick fires the timer once and
 * records the first tick on which a new post appeared, which runUntilEnd and endTick report as the
 * item's end. The static helpers build picture items and table row names.
 */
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
    // Only posts made from here on count, so a post left by an earlier item is not taken as this
    // item's end.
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
    // Only the first new post sets the end tick, and later ticks keep it. For example, a post made
    // during tick 101 gives endTick 101.
    if (m_endTick < 0 && m_platform.posts().size() > m_postsBefore)
        m_endTick = m_ticks;
    return true;
}

int EffectDriver::runUntilEnd(int maxTicks)
{
    // The loop stops at the end tick, at maxTicks, or once the timer no longer fires. If no post
    // came, the result is -1.
    while (m_endTick < 0 && m_ticks < maxTicks && tick()) {
    }
    return m_endTick;
}

::testing::AssertionResult EffectDriver::tickTo(int tick)
{
    while (m_ticks < tick)
        if (!this->tick())
            return ::testing::AssertionFailure() << "the frame timer stopped at tick " << m_ticks;
    return ::testing::AssertionSuccess();
}

WINDOWEFFECTBLOCK EffectDriver::pictureItem(int id, int mode, HBITMAP picture, int stay)
{
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = EffectId::MoveDown;
    effect.crBack = 0;
    effect.crText = 0xFFFFFF;
    effect.hPicture = picture;
    effect.bBackPicture = 1;
    effect.nPictureMode = mode;
    effect.nPictureFit = mode == 1 ? 4 : 2; // own size / stretched to the window
    effect.nSpeed = 100;
    effect.nStay = stay;
    return effect;
}

std::string EffectDriver::rowName(int id, const QSize& size, int mode)
{
    return std::to_string(id) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
           " mode " + std::to_string(mode);
}
