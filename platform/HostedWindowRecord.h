#pragma once

#include "FrameMailbox.h"
#include "Message.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What a see-through frame (colour key, per-pixel alpha) shows, found by the window's owner
// as it presents the frame, so the host composes it without looking at its pixels. Made
// once per frame and never changed after: the host reads it while the owner draws on.
struct SeeThroughContent
{
    // One row of the frame: the first and last column that is not wholly see-through
    // (first > last: none), and whether every pixel of it hides what lies below (a
    // colour-keyed row without the key colour).
    struct Row
    {
        int first = 0;
        int last = -1;
        bool covers = false;
    };
    // Runs of rows that hide what lies below across the frame's whole width.
    struct RowRun
    {
        int top;
        int bottom; // the last row of the run
    };

    std::vector<Row> rows;
    QRect bounds; // the smallest rectangle holding every row's content; empty when none has any
    std::vector<RowRun> covering;
};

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
