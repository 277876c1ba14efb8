#include "FrameMailbox.h"

void FrameMailbox::put(PresentedFrame frame)
{
    PresentedFrame replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frame && !m_taken)
            ++m_dropped;
        if (m_frame)
            replaced = std::move(*m_frame);
        ++m_presented;
        frame.serial = m_presented;
        m_frame = std::move(frame);
        m_taken = false;
    }
    // `replaced` lets go of its pixels here, outside the lock.
}

void FrameMailbox::putUnchanged()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_presented;
}

std::optional<PresentedFrame> FrameMailbox::latest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_taken = true;
    return m_frame;
}

std::uint64_t FrameMailbox::presentedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presented;
}

std::uint64_t FrameMailbox::droppedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}
