#pragma once

#include "Colour.h"
#include "PresentedFrame.h"
#include "Region.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

// What a see-through frame (colour key, per-pixel alpha) shows, found by the window's owner
// as it presents the frame, so the host composes it without looking at its pixels. Made
// once per frame and never changed after: the host reads it while the owner draws on.
struct SeeThroughContent
{
    // One row of the frame.
    struct Row
    {
        int first = 0; // the first column that is not wholly see-through
        int last = -1; // the last one; first > last: none
        // Colour key only: whether the row's runs hold exactly its pixels that are not the
        // key colour (false for a row of more runs than are kept).
        bool runsKnown = false;
        std::uint32_t runsBegin = 0; // its runs in `runs`
        std::uint32_t runsEnd = 0;
    };

    // The most runs of pixels without the key that a row keeps: a row broken up more
    // finely is cheaper to copy with the key looked for than run by run.
    static constexpr int kMaxRuns = 32;

    // What `image` shows in `mode` (not Opaque) with `key`. With `previous`, what the frame
    // before it showed at the same size and in the same way, only the rows `changed` are
    // looked at again.
    static std::shared_ptr<const SeeThroughContent> find(const QImage& image, PresentMode mode, COLORREF key,
                                                         const SeeThroughContent* previous,
                                                         const QRect& changed);

    std::vector<Row> rows;
    std::vector<Region::Span> runs; // in frame columns, row after row
    QRect bounds; // the smallest rectangle holding every row's content; empty when none has any

    const Region::Span* runsOf(const Row& row) const { return runs.data() + row.runsBegin; }
    const Region::Span* runsEndOf(const Row& row) const { return runs.data() + row.runsEnd; }
};
