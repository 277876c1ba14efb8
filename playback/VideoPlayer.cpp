#include "VideoPlayer.h"

#include "VideoSurfaceWindow.h"

#include <QFileInfo>
#include <QImageReader>

void CVideoPlayer::SetOwner(VideoSurfaceWindow& owner)
{
    m_ownerHandle = owner.handle();
    m_graph.Release();
    m_graph.Create();
    m_graph.SetNotifyWindow(m_ownerHandle, kGraphNotify, 0);
    m_graph.SetFrameReceiver(owner.frameReceiver());
}

bool CVideoPlayer::Load(const QString& path)
{
    m_mediaKind = kGraphMedia;
    // The extension of the file name itself: "movie.swf.avi" is a graph file.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".SWF")) {
        m_mediaKind = kFlash;
        return false; // no Flash player on this system
    }
    QImageReader reader(path);
    if (reader.canRead())
        m_mediaKind = kStillPicture;
    return m_graph.RenderFile(path);
}

void CVideoPlayer::SetDisplayRect(const QRect& rect)
{
    if (playsThroughGraph())
        m_graph.SetDisplayWindow(m_ownerHandle, rect);
}

void CVideoPlayer::SetVisible(bool visible)
{
    if (playsThroughGraph())
        m_graph.SetVideoVisible(visible);
}

void CVideoPlayer::Start()
{
    if (playsThroughGraph() && !m_graph.IsRunning())
        m_graph.Run();
}

void CVideoPlayer::Pause()
{
    if (playsThroughGraph())
        m_graph.Pause();
}

void CVideoPlayer::Stop()
{
    if (playsThroughGraph() && !m_graph.IsStopped())
        m_graph.Stop();
}

bool CVideoPlayer::IsFinished() const
{
    if (playsThroughGraph())
        return m_graph.IsStopped();
    return true;
}

bool CVideoPlayer::HandleGraphEvent()
{
    return playsThroughGraph() && m_graph.HandleEvent();
}

void CVideoPlayer::SetVolume(long volume)
{
    if (m_mediaKind == kGraphMedia)
        m_graph.SetAudioVolume(volume);
}

void CVideoPlayer::Release()
{
    m_graph.Release();
}
