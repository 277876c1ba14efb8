#include "PlaybackPlatform.h"

#include <atomic>

namespace {

// Until the hosted windows are wired in, the library has no windows of its own to offer:
// creation fails and the caller sees CreateOneControl return 0.
class NoWindowPlatform final : public PlaybackPlatform
{
public:
    std::unique_ptr<TextWindowShell> createWindow(HWND, const QRect&, TextWindowShell::Listener&) override
    {
        return nullptr;
    }
    PostOutcome postThreadMessage(std::uint32_t, std::uint32_t, std::uintptr_t, std::intptr_t) override
    {
        return PostOutcome::ThreadGone;
    }
};

std::atomic<PlaybackPlatform*> g_installed{nullptr};

} // namespace

PlaybackPlatform& PlaybackPlatform::instance()
{
    if (PlaybackPlatform* installed = g_installed.load(std::memory_order_acquire))
        return *installed;
    static NoWindowPlatform platform;
    return platform;
}

void PlaybackPlatform::install(PlaybackPlatform* platform)
{
    g_installed.store(platform, std::memory_order_release);
}
