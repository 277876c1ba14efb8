/*
 * Implements a screenless playback platform. The constructor installs the instance as the current
 * platform and the destructor clears it. Windows enter the platform's handle map when built and
 * leave it when destroyed, so window() finds only live ones, and the platform must outlive them.
 * Thread posts take scripted outcomes first and record only the Posted ones. Presented frames go
 * through PixelWords into a per-window buffer that returns to the shared pool when the window
 * dies.
 */
#include "HeadlessPlatform.h"

#include "PixelWords.h"
#include "Surface.h"

HeadlessPlatform::HeadlessPlatform()
{
    PlaybackPlatform::install(this);
}

HeadlessPlatform::~HeadlessPlatform()
{
    PlaybackPlatform::install(nullptr);
}

std::unique_ptr<TextWindowShell> HeadlessPlatform::createWindow(HWND parent, const QRect& rect,
                                                                TextWindowShell::Listener& listener)
{
    // A zero parent gives no window.
    if (parent == 0)
        return nullptr;
    // Handles count up from m_nextHandle and are not reused during the platform's life.
    return std::make_unique<Window>(*this, m_nextHandle++, parent, rect, listener);
}

PlaybackPlatform::PostOutcome HeadlessPlatform::postThreadMessage(std::uint32_t threadId,
                                                                  std::uint32_t message,
                                                                  std::uintptr_t wParam, std::intptr_t lParam)
{
    // Every attempt counts, including those a script makes fail.
    ++m_attempts;
    PostOutcome outcome = PostOutcome::Posted;
    // With the script used up, a post succeeds.
    if (!m_script.empty()) {
        outcome = m_script.front();
        m_script.pop_front();
    }
    if (outcome == PostOutcome::Posted)
        m_posts.push_back(Post{threadId, message, wParam, lParam});
    return outcome;
}

void HeadlessPlatform::scriptPostOutcomes(std::vector<PostOutcome> outcomes)
{
    // Replaces whatever was left of an earlier script.
    m_script.assign(outcomes.begin(), outcomes.end());
}

HeadlessPlatform::Window* HeadlessPlatform::window(HWND handle) const
{
    const auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second;
}

HeadlessPlatform::Window::Window(HeadlessPlatform& platform, HWND handle, HWND parent, const QRect& rect,
                                 Listener& listener)
    : m_platform(platform), m_handle(handle), m_parent(parent), m_rect(rect), m_listener(listener)
{
    // The window registers its own handle; the destructor undoes this.
    m_platform.m_windows[m_handle] = this;
}

HeadlessPlatform::Window::~Window()
{
    m_platform.m_windows.erase(m_handle);
    // Hands the frame buffer to the PixelWords pool, where a later copy of the same layout can
    // reuse it.
    PixelWords::keep(m_frame); // for the next window's frames
}

void HeadlessPlatform::Window::present(const Surface& frame, Output output, COLORREF)
{
    // Copied like a hosted window's presented frame: into a buffer of the window's own,
    // reused while no one else holds it, so the text window draws on without copying first.
    if (m_platform.m_keepFrames)
        PixelWords::copyInto(m_frame, frame.image());
    else
        PixelWords::keep(m_frame);
    // The output mode is recorded even when frames are not kept.
    m_output = output;
    ++m_presented;
}

void HeadlessPlatform::Window::postToParent(std::uint32_t message, std::uintptr_t wParam,
                                            std::intptr_t lParam)
{
    // Posts to the parent have no thread, so their threadId is 0.
    m_parentPosts.push_back(Post{0, message, wParam, lParam});
}

int HeadlessPlatform::Window::timerPeriod(int timerId) const
{
    const auto it = m_timers.find(timerId);
    return it == m_timers.end() ? 0 : it->second;
}

bool HeadlessPlatform::Window::fireTimer(int timerId)
{
    // A killed or never-set timer has period 0 and reaches no listener.
    if (timerPeriod(timerId) == 0)
        return false;
    m_listener.onTimer(timerId);
    return true;
}
