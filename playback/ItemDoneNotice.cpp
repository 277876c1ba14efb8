/*
 * Posts the item-done message for a window to a stored thread. A refused post re-arms the window's
 * retry timer; success, a thread that is gone, or no pending notice clears the flag and kills the
 * timer.
 */
#include "ItemDoneNotice.h"

#include "MessageIds.h"
#include "PlaybackPlatform.h"
#include "TextWindowShell.h"

void ItemDoneNotice::post(TextWindowShell& window, std::uint32_t threadId)
{
    m_threadId = threadId;
    m_pending = true;
    retry(window);
}

void ItemDoneNotice::retry(TextWindowShell& window)
{
    if (m_pending) {
        const PlaybackPlatform::PostOutcome outcome = PlaybackPlatform::instance().postThreadMessage(
            m_threadId, WM_PLAYITEMDONE, std::uintptr_t(window.handle()), 0);
        if (outcome == PlaybackPlatform::PostOutcome::Refused) {
            window.setTimer(m_retryTimer, kRetryMs);
            return;
        }
    }
    cancel(window);
}

void ItemDoneNotice::cancel(TextWindowShell& window)
{
    m_pending = false;
    window.killTimer(m_retryTimer);
}
