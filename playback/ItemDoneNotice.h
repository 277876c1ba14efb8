#pragma once

#include <cstdint>

class TextWindowShell;

// Tells the caller's thread that a playback window's item has ended: message 1124 with the
// window's handle. While the caller's queue refuses it, the post is tried again every
// 50 ms on the window's timer `retryTimer` (its ticks go to retry()); once the caller's
// thread has ended it is given up. Owner thread of the window.
class ItemDoneNotice
{
public:
    static constexpr int kRetryMs = 50;

    explicit ItemDoneNotice(int retryTimer) : m_retryTimer(retryTimer) {}

    void post(TextWindowShell& window, std::uint32_t threadId);
    void retry(TextWindowShell& window);
    // A notice of an item the caller has already replaced is not delivered late.
    void cancel(TextWindowShell& window);

private:
    const int m_retryTimer;
    std::uint32_t m_threadId = 0;
    bool m_pending = false;
};
