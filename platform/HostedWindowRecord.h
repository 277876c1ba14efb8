#pragma once

#include "FrameMailbox.h"
#include "Message.h"

#include <QRect>

#include <cstdint>
#include <mutex>
#include <utility>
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

    // What each of the last frames put changed from the frame put before it (`previous`),
    // written by the owner after each put; `sameLook`: both of one size and way of showing,
    // so only `rows` can differ. Oldest first.
    struct FrameChange
    {
        std::uint64_t serial;
        std::uint64_t previous;
        QRect rows;
        bool sameLook;
    };
    static constexpr std::size_t kChangeHistory = 16;
    std::vector<FrameChange> changes;

    // Kept by the composing thread for the latest see-through frame: the part of it that
    // is not wholly transparent (serial 0: none found yet), and the first and last such
    // column of each row (first > last: none), so a new frame rescans only its changed rows.
    std::uint64_t contentSerial = 0;
    QRect content;
    std::vector<std::pair<int, int>> contentRows;
};
