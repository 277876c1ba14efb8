#pragma once

#include "DXGraph.h"

#include <QRect>
#include <QString>

class VideoSurfaceWindow;

// The media side of the video window: one file at a time through the file player, its
// frames into the owner's window, its end announced to the owner with message 2024.
// Owner thread only.
class CVideoPlayer
{
public:
    enum MediaKind
    {
        kNone = 0,
        kStillPicture = 1,
        kGraphMedia = 2,
        kFlash = 3,
    };

    // The graph end notice that the owner window receives.
    static constexpr MessageId kGraphNotify = 2024;

    // Starts a fresh player whose frames and notices go to `owner` (not owned).
    void SetOwner(VideoSurfaceWindow& owner);
    // Sorts the file into a media kind and prepares it; false when it cannot be played (a
    // Flash movie, a file the player refuses, anything but a regular file, a picture larger
    // than PictureFile::MaxPixels).
    bool Load(const QString& path);
    void SetDisplayRect(const QRect& rect);
    void SetVisible(bool visible);
    void Start();
    void Pause();
    void Stop();
    bool IsFinished() const;
    // True when the end of the item was taken from the player's events.
    bool HandleGraphEvent();
    // Graph media only; pictures and Flash have no sound.
    void SetVolume(long volume);
    void Release();

    int mediaKind() const { return m_mediaKind; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    CDXGraph& graph() { return m_graph; }

private:
    bool playsThroughGraph() const { return m_mediaKind == kStillPicture || m_mediaKind == kGraphMedia; }

    CDXGraph m_graph;
    Handle m_ownerHandle = kNoHandle;
    int m_mediaKind = kNone;
    int m_playMode = 0;
};
