#include "VideoPlayer.h"

#include "PictureFile.h"
#include "PlaybackLog.h"
#include "RepeatFilter.h"
#include "VideoSurfaceWindow.h"

#include <QFileInfo>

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
    // Measured before the media player opens it: only a regular file is opened (a FIFO would
    // hold this thread for good), and the player decodes a picture whole, so a picture
    // plays only when its whole size is within the bound.
    static RepeatFilter said;
    const PictureFile::Plan picture = PictureFile::measure(path);
    if (picture.verdict == PictureFile::Verdict::Whole) {
        m_mediaKind = kStillPicture;
    } else if (picture.verdict != PictureFile::Verdict::NotPicture) {
        const QString reason =
            picture.verdict == PictureFile::Verdict::Halved
                ? QStringLiteral("%1 has %2 x %3 pixels, more than the media player may decode whole")
                      .arg(path)
                      .arg(picture.stored.width())
                      .arg(picture.stored.height())
                : picture.reason;
        if (said.isNew(path, reason))
            qCWarning(lcPlayback).noquote() << "not played:" << reason;
        return false;
    }
    said.clear(path);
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
