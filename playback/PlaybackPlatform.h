#pragma once

#include "TextWindowShell.h"

#include <QRect>

#include <cstdint>
#include <memory>

// What the playback library takes from the platform: windows for its text windows inside
// a parent (the output window or a preview) and thread messages to the caller's thread.
// The process-wide instance is the platform layer's unless a test installed another.
// Any thread may call instance(); the members run on the calling (owner) thread.
class PlaybackPlatform
{
public:
    enum class PostOutcome
    {
        Posted,
        Refused,    // the queue did not take it now; try again later
        ThreadGone, // the thread has ended or never existed; trying again is pointless
    };

    virtual ~PlaybackPlatform() = default;

    // A hidden window at `rect` of the parent whose handle is `parent`, owned by the calling
    // thread; null when `parent` is no window that can hold one.
    virtual std::unique_ptr<TextWindowShell> createWindow(HWND parent, const QRect& rect,
                                                          TextWindowShell::Listener& listener) = 0;
    virtual PostOutcome postThreadMessage(std::uint32_t threadId, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam) = 0;

    static PlaybackPlatform& instance();
    // Installs `platform` (nullptr restores the platform layer's). The caller keeps it
    // alive while installed; install before any window is created.
    static void install(PlaybackPlatform* platform);
};
