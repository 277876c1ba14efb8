#pragma once

#include "FrameMailbox.h"
#include "Message.h"

#include <QRect>

#include <cstdint>
#include <mutex>

// What a WindowHost knows of one hosted window: shared between the window's owner thread,
// which moves, shows and presents, and the host's thread, which composes and routes
// clicks. The fields under `mutex` change together.
struct HostedWindowRecord
{
    HostedWindowRecord(Handle windowHandle, ThreadId ownerThread) : window(windowHandle), owner(ownerThread)
    {
    }

    const Handle window;
    const ThreadId owner;
    FrameMailbox frames;

    mutable std::mutex mutex;
    QRect rect; // in the host's client coordinates
    bool visible = false;
    std::uint64_t z = 0; // larger is nearer the top

    // Kept by the composing thread for the latest see-through frame: the part of it that
    // is not wholly transparent, found once per frame (serial 0: none found yet).
    std::uint64_t contentSerial = 0;
    QRect content;
};
