#pragma once

#include "PresentedFrame.h"

#include <cstdint>
#include <mutex>
#include <optional>

// Hands frames from the thread that draws them to the thread that shows them: the latest
// frame wins, and a frame replaced before it was ever taken is counted as dropped.
// put() on any thread (usually the drawing thread), latest() on any thread (usually the
// GUI thread).
class FrameMailbox
{
public:
    void put(PresentedFrame frame);
    // Counts a frame presented again unchanged: the latest frame stays and is not new.
    void putUnchanged();
    // The latest frame, kept for later repaints; nothing before the first put().
    std::optional<PresentedFrame> latest();

    std::uint64_t presentedCount() const;
    std::uint64_t droppedCount() const;

private:
    mutable std::mutex m_mutex;
    std::optional<PresentedFrame> m_frame;
    bool m_taken = false;
    std::uint64_t m_presented = 0;
    std::uint64_t m_dropped = 0;
};
