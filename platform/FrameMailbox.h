#pragma once

#include "PresentedFrame.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class FrameLease;

// Hands frames from the thread that draws them to the thread that shows them: the latest
// frame wins, and a frame replaced before it was ever taken is counted as dropped.
// put() and takeBuffer() on the drawing thread, latest() on any thread (usually the GUI
// thread).
//
// Frames drawn into buffers of the mailbox's own (takeBuffer) go back to it when they are
// replaced and no reader holds them: a reader's hold is a FrameLease, and the buffer is
// handed out again only after the last lease on it has ended, so the drawing thread never
// writes pixels a reader may still be reading, and steady drawing allocates nothing.
class FrameMailbox
{
public:
    // Whether a frame's pixels may be drawn into again once no reader holds them: only
    // buffers from takeBuffer(); a picture lent by someone else (a decoded video frame) is
    // only let go of.
    enum class Reuse
    {
        No,
        Yes,
    };

    FrameMailbox();
    ~FrameMailbox();
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // A buffer and the serial of the frame its pixels are (0: a new buffer, pixels undefined).
    struct Buffer
    {
        QImage image;
        std::uint64_t serial = 0;
    };

    // A buffer of `size` and `format` to draw the next frame into: an earlier frame's buffer
    // that is neither the latest frame nor held by a reader, else a new one. The caller
    // holds the only reference to it.
    Buffer takeBuffer(const QSize& size, QImage::Format format);
    // Returns the frame's serial.
    std::uint64_t put(PresentedFrame frame, Reuse reuse = Reuse::No);
    // Counts a frame presented again unchanged: the latest frame stays and is not new.
    void putUnchanged();
    // The latest frame, held for the reader until the lease ends; nothing before the first put().
    std::optional<FrameLease> latest();

    std::uint64_t presentedCount() const;
    std::uint64_t droppedCount() const;

private:
    friend class FrameLease;
    struct Pool;
    const std::shared_ptr<Pool> m_pool;
};

// A reader's hold on one presented frame: while it lives, the frame's buffer is not drawn
// into again. Keep it only as long as the pixels are read, and copy the image out of it
// only for a moment (a copy kept longer makes the next drawing copy the whole buffer).
class FrameLease
{
public:
    FrameLease(FrameLease&& other) noexcept;
    FrameLease& operator=(FrameLease&& other) noexcept;
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;
    ~FrameLease();

    const PresentedFrame& operator*() const { return m_frame; }
    const PresentedFrame* operator->() const { return &m_frame; }

private:
    friend class FrameMailbox;
    FrameLease(std::shared_ptr<FrameMailbox::Pool> pool, PresentedFrame frame);
    void end();

    std::shared_ptr<FrameMailbox::Pool> m_pool;
    PresentedFrame m_frame;
};
