/*
 * Plays one item at a time. PlayItem hands the text block's file to the player, which draws its
 * frames into the surface window and sends its graph notices back through onMessage. When the item
 * ends, or cannot be loaded, the window hides and notifyItemDone posts the done message to the
 * caller's thread. Left clicks go on to the parent. create returns null when the surface cannot be
 * made, so every other method can use m_surface without a check.
 */
#include "VideoWnd.h"

#include "MousePoint.h"
#include "VideoSurfaceWindow.h"

#include "DrawingObjects.h"
#include "HostedWindow.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "PlaybackPlatform.h"
#include "TextCodec.h"
#include "Timers.h"

std::unique_ptr<CVideoWnd> CVideoWnd::create(HWND parent, const QRect& rect)
{
    std::unique_ptr<CVideoWnd> window(new CVideoWnd);
    CVideoWnd* self = window.get();
    // The handler keeps a raw pointer to the window. The surface is declared last, so it is
    // destroyed first, and no message can reach a CVideoWnd that is already gone.
    window->m_surface = VideoSurfaceWindow::create(
        parent, rect, [self](const Message& message) { self->onMessage(message); });
    if (!window->m_surface)
        return nullptr;
    return window;
}

CVideoWnd::~CVideoWnd()
{
    // The player's streaming threads end before the window they deliver to.
    m_player.Release();
}

HWND CVideoWnd::GetSafeHwnd() const
{
    return m_surface->handle();
}

void CVideoWnd::move(const QRect& parentRect)
{
    m_surface->window().move(parentRect);
}

void CVideoWnd::setVisible(bool visible)
{
    m_surface->window().setVisible(visible);
}

bool CVideoWnd::isVisible() const
{
    return m_surface->window().isVisible();
}

std::uint64_t CVideoWnd::presentedFrames() const
{
    return m_surface->window().presentedFrames();
}

void CVideoWnd::SetPlayMode(int mode)
{
    m_playMode = mode;
    m_player.SetPlayMode(mode);
}

void CVideoWnd::PlayItem()
{
    // Each item gets a fresh player bound to this surface, so nothing from the previous item
    // carries over.
    m_player.SetOwner(*m_surface);
    if (!m_player.Load(TextCodec::fromFixed(m_textBlock.szFile))) {
        // Nothing here can play it; the item ends at once so that the list moves on.
        setVisible(false);
        notifyItemDone();
        return;
    }
    // Black until the item's first frame, as an erased window is.
    m_surface->window().surface().fill(0);
    m_surface->window().present();
    setVisible(true);
    if (m_player.mediaKind() == CVideoPlayer::kGraphMedia)
        m_player.SetVolume(m_textBlock.nStartVolume);
    const RECT& content = m_textBlock.rcContent;
    QRect placement(content.left, content.top, content.width(), content.height());
    // An empty content rectangle means the video takes the whole window, placed at (0,0) at the
    // window's current size.
    if (placement.isEmpty())
        placement = QRect(QPoint(0, 0), m_surface->window().rect().size());
    m_player.SetDisplayRect(placement);
    m_player.SetVisible(true);
    m_player.Start();
}

void CVideoWnd::Pause()
{
    m_player.Pause();
}

void CVideoWnd::Stop()
{
    m_player.Stop();
}

void CVideoWnd::SetVolume(long volume)
{
    m_player.SetVolume(volume);
}

void CVideoWnd::ReleaseResources()
{
    m_player.Release();
    // Both handles are set to 0 even when they already are, so a second call deletes nothing
    // twice.
    for (std::uint32_t* handle : {&m_textBlock.hGdiObject, &m_textBlock.hTextFont}) {
        if (*handle != 0)
            DrawingObjects::deleteObject(*handle);
        *handle = 0;
    }
}

void CVideoWnd::onMessage(const Message& message)
{
    switch (message.message) {
    case CVideoPlayer::kGraphNotify:
        // Only a notice that ends the item ends it; other graph events leave playback running.
        if (m_player.HandleGraphEvent()) {
            setVisible(false);
            notifyItemDone();
        }
        break;
    case WM_TIMER:
        if (message.wParam == WParam(kNotifyRetryTimer))
            retryNotify();
        break;
    case WM_LBUTTONDOWN: {
        // The click is turned from this window's client coordinates into the parent's, then sent
        // with x in wParam and y in lParam.
        const QPoint point = m_surface->window().clientToParent(mousePointOf(message.lParam));
        postMessage(m_surface->window().parent(), WM_PLAYWNDCLICK, WParam(point.x()), LParam(point.y()));
        break;
    }
    default:
        break;
    }
}

void CVideoWnd::notifyItemDone()
{
    m_notifyPending = true;
    retryNotify();
}

// The caller's queue may refuse the notice for a while: it is tried again every 50 ms on
// this thread's timer, until it is taken or the caller's thread has ended.
void CVideoWnd::retryNotify()
{
    const HWND handle = GetSafeHwnd();
    if (m_notifyPending) {
        const PlaybackPlatform::PostOutcome outcome = PlaybackPlatform::instance().postThreadMessage(
            m_threadId, WM_PLAYITEMDONE, std::uintptr_t(handle), 0);
        // Only Refused keeps the notice pending. Any other outcome clears the flag and stops the
        // timer, as does a timer that fires with nothing pending.
        if (outcome == PlaybackPlatform::PostOutcome::Refused) {
            setTimer(handle, WParam(kNotifyRetryTimer), Timeout(kNotifyRetryMs));
            return;
        }
    }
    m_notifyPending = false;
    killTimer(handle, WParam(kNotifyRetryTimer));
}
