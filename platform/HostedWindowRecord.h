#pragma once

#include "FrameMailbox.h"
#include "Message.h"
#include "SeeThroughContent.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

    // What the latest frame put shows where it is see-through (null for an opaque frame).
    // The owner puts a frame and sets this under `mutex`, and the host takes the latest
    // frame and this under `mutex`, so the two always belong together.
    std::shared_ptr<const SeeThroughContent> content;
};
