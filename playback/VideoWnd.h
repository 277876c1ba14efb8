#pragma once

#include "VideoPlayer.h"
#include "WindowAttribute.h"

#include "Message.h"

#include <QRect>

#include <cstdint>
#include <memory>

class VideoSurfaceWindow;

// The playback window for video files and still pictures: it plays the file of its text
// block into a hosted window of the parent and, at the end of the item, posts message 1124
// (wParam = its handle) to the caller's thread. A left click is posted to the parent as
// message 2025 with the point in the parent's client coordinates. A file that cannot be
// played (missing, unreadable, not media, a Flash movie) ends at once.
// Created, used and destroyed on the thread that called CreateOneControl.
class CVideoWnd
{
public:
    // A hidden window at `rect` of the parent; null when `parent` is no live host.
    static std::unique_ptr<CVideoWnd> create(HWND parent, const QRect& rect);
    ~CVideoWnd();

    CVideoWnd(const CVideoWnd&) = delete;
    CVideoWnd& operator=(const CVideoWnd&) = delete;

    HWND GetSafeHwnd() const;
    void move(const QRect& parentRect);
    void setVisible(bool visible);
    bool isVisible() const;
    std::uint64_t presentedFrames() const;

    void SetTextBlock(const WINDOWTEXTBLOCK& block) { m_textBlock = block; }
    void SetThreadId(std::uint32_t threadId) { m_threadId = threadId; }
    void SetFlashRect(const QRect& rect) { m_flashRect = rect; }
    void SetPlayMode(int mode);
    // Starts the text block's file from its beginning.
    void PlayItem();
    void Pause();
    void Stop();
    void SetVolume(long volume);
    // Lets go of the player and of the drawing objects the text block hands over.
    void ReleaseResources();

    int mediaKind() const { return m_player.mediaKind(); }

private:
    static constexpr int kNotifyRetryTimer = 11;
    static constexpr int kNotifyRetryMs = 50;

    CVideoWnd() = default;
    void onMessage(const Message& message);
    void notifyItemDone();
    void retryNotify();

    WINDOWTEXTBLOCK m_textBlock{};
    std::uint32_t m_threadId = 0;
    QRect m_flashRect;
    int m_playMode = 0;
    bool m_notifyPending = false;
    CVideoPlayer m_player;
    std::unique_ptr<VideoSurfaceWindow> m_surface; // last: its messages use the members above
};
