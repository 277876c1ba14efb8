/*
 * Supplies the default platform and picks the process-wide instance. The default creates hosted
 * text windows and maps the platform's thread-post results onto PostOutcome. The instance is the
 * installed platform when one is set, otherwise a default built on first use.
 */
#include "PlaybackPlatform.h"

#include "HostedTextWindow.h"
#include "ThreadMessages.h"

#include <atomic>

namespace {

// Windows in the platform's window hosts, messages through the platform's thread queues.
class HostedPlatform final : public PlaybackPlatform
{
public:
    std::unique_ptr<TextWindowShell> createWindow(HWND parent, const QRect& rect,
                                                  TextWindowShell::Listener& listener) override
    {
        return HostedTextWindow::create(parent, rect, listener);
    }

    PostOutcome postThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override
    {
        switch (::postThreadMessage(threadId, message, wParam, lParam)) {
        case PostResult::Posted:
            return PostOutcome::Posted;
        // A full queue is the only retryable result; ItemDoneNotice re-arms its timer on it.
        case PostResult::QueueFull:
            return PostOutcome::Refused;
        case PostResult::NoSuchThread:
        case PostResult::NoSuchTarget:
            break;
        }
        return PostOutcome::ThreadGone;
    }
};

std::atomic<PlaybackPlatform*> g_installed{nullptr};

} // namespace

PlaybackPlatform& PlaybackPlatform::instance()
{
    // The acquire load pairs with install's release store, so an installed platform is seen fully
    // constructed.
    if (PlaybackPlatform* installed = g_installed.load(std::memory_order_acquire))
        return *installed;
    static HostedPlatform platform;
    return platform;
}

void PlaybackPlatform::install(PlaybackPlatform* platform)
{
    g_installed.store(platform, std::memory_order_release);
}
