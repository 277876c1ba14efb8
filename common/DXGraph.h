#pragma once

#include "GstSupport.h"
#include "VideoFrameTap.h"

#include "Message.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

using GstPad = struct _GstPad;
using GstCaps = struct _GstCaps;
using GstBus = struct _GstBus;

class FullScreenVideoWindow;

// The graph notification message of the main program's file preview.
constexpr MessageId WM_GRAPHNOTIFY = 0x0400 + 20;

// Plays one media file: a GStreamer playbin whose video goes to a frame receiver (the
// caller's hosted window) and whose sound goes to the audio sink named by the environment
// variable "LED_AUDIO_SINK" (an element factory such as "fakesink"), else the desktop's.
// The pipeline's end and errors are queued as events and announced to a notification
// window with a posted message; HandleEvent takes them on the owner's thread.
// Every member runs on the thread that owns the notification window; only the frame
// receiver runs on GStreamer's streaming threads. Flash movies have no player here: a file
// with the extension "swf" does not render.
class CDXGraph
{
public:
    // Event codes as the callers know them.
    static constexpr long EC_COMPLETE = 1;
    static constexpr long EC_ERRORABORT = 3;

    CDXGraph();
    virtual ~CDXGraph();

    CDXGraph(const CDXGraph&) = delete;
    CDXGraph& operator=(const CDXGraph&) = delete;

    // Makes the pipeline; false when one exists already or GStreamer cannot make one.
    virtual bool Create();
    // Takes the pipeline down and forgets it, with any queued events; returns 0.
    virtual long Release();
    // Releases the pipeline held and takes one reference of `pipeline` (the caller keeps
    // its own); null only releases (true). The result is QueryGraphInterfaces'.
    virtual bool Attach(GstElement* pipeline);

    // Finds what the pipeline offers, every part attempted: state control and seeking (a
    // GStreamer pipeline), its events (the bus), video output (this player's own, or one
    // it installs as the video sink of a pipeline that has none yet: the basic video and
    // the video window), and sound volume. True only when all six were found; a part not
    // found stays unusable while the others work.
    bool QueryGraphInterfaces();

    // Links `out` to `in` directly, both pads of elements in this pipeline; with `caps`,
    // only when both pads take them. False without a pipeline or a pad.
    bool ConnectFilters(GstPad* out, GstPad* in, const GstCaps* caps = nullptr);
    // Unlinks `pad` from its peer (nothing without a pipeline or pad).
    void DisconnectFilters(GstPad* pad);

    // Prepares `path` for playing and waits (bounded) until the first frame is ready;
    // false for a missing, unreadable, unplayable or Flash file.
    bool RenderFile(const QString& path);
    QString GetMediaFileName() const { return m_mediaFile; }

    bool Run();
    bool Pause();
    bool Stop();
    bool IsRunning() const;
    bool IsPaused() const;
    bool IsStopped() const;

    // Takes queued events up to and including the first end of the stream (or error, which
    // ends it too); true when one was taken. Later events stay queued.
    bool HandleEvent();
    // Takes every queued event and stops the pipeline when one of them ended the stream.
    void DrainEvents();
    // Posts `message` (wParam 0, lParam `instanceData`) to `window` whenever an event is
    // queued; window 0 posts nothing. False without a pipeline.
    bool SetNotifyWindow(Handle window, MessageId message = WM_GRAPHNOTIFY, LParam instanceData = 0);

    // Where the video is shown, in the owner's client coordinates; frames are scaled to
    // the rectangle's size. The video is shown when there is an owner, else hidden.
    // False without a pipeline.
    bool SetDisplayWindow(Handle owner, const QRect& rect);
    bool ResizeVideoWindow(long left, long top, long width, long height);
    QRect GetDisplayRect() const { return m_displayRect; }
    // Hidden video decodes on, but no frame reaches the receiver.
    bool SetVideoVisible(bool visible);
    bool IsVideoVisible() const { return m_videoVisible; }
    // Whether Run shows the video (the default).
    bool SetAutoShow(bool autoShow);
    // Shows (true) or hides (false) the video window; false without one.
    bool SetWindowState(bool shown);
    // Full screen: the video leaves the owner and fills a window of its own over the
    // first monitor of the X11 desktop ($DISPLAY); leaving it puts the video back at its
    // display rectangle. False without a video window or an X11 desktop.
    bool SetFullScreen(bool fullScreen);
    bool GetFullScreen() const;
    // The full-screen window's X11 id; 0 when not full screen.
    std::uint32_t fullScreenWindowId() const;
    // The receiver of decoded frames (called on streaming threads; see VideoFrameReceiver).
    void SetFrameReceiver(VideoFrameReceiver receiver);
    // The window other players of this graph belong to (not owned).
    void SetOwnerWnd(Handle owner) { m_ownerWnd = owner; }
    Handle GetOwnerWnd() const { return m_ownerWnd; }

    // Positions in seconds.
    bool GetCurrentPosition(double* seconds) const;
    bool GetDuration(double* seconds) const;
    bool GetStopPosition(double* seconds) const;
    // Seeks to the key frame at or before `seconds`.
    bool SetCurrentPosition(double seconds);
    bool SetStartStopPositions(double start, double stop);
    // Any rate but 0.
    bool SetPlaybackRate(double rate);

    // Volume in hundredths of a decibel, -10000 (silent) to 0 (full); balance in hundredths
    // of a decibel taken off the other side, -10000 (left only) to 10000 (right only).
    bool SetAudioVolume(long volume);
    long GetAudioVolume() const;
    bool SetAudioBalance(long balance);
    long GetAudioBalance() const;

    GstElement* GetGraph() const { return m_pipeline.get(); }
    // The pipeline's bus, whose messages become this player's events (no reference taken).
    GstBus* GetMediaEvent() const { return m_bus; }

    // 1 when the media file at `path` holds a video stream (a still picture counts), 0
    // when it holds none or nothing can probe it, -1 when it cannot be read as media.
    int HasVideoStream(const QString& path) const;
    // Writes the frame last decoded, as the video window shows it, to `path` as a
    // 32-bit BMP file. False without a video window or a decoded frame, or when the file
    // cannot be written (an old file is then kept).
    bool SaveCurrentImage(const QString& path) const;
    // The BMP file of `frame` (32-bit RGB): file header, information header, rows bottom up.
    static QByteArray bmpFileBytes(const QImage& frame);

    // Time in seconds as 100-nanosecond units, truncated.
    static std::int64_t secondsToMediaTime(double seconds);
    // The amplitude factor of a volume in hundredths of a decibel (0 at -10000 and below).
    static double volumeToAmplitude(long volume);
    static long amplitudeToVolume(double amplitude);
    // The share of the quieter side taken away, -1 (right silent) to 1 (left silent).
    static double balanceToPanorama(long balance);

private:
    struct EventQueue;
    struct FrameRoute;
    enum class State
    {
        Stopped,
        Paused,
        Running,
        Unknown
    };

    void resetPlayState();
    State currentState() const;
    bool changeState(int target);
    bool seek(std::int64_t startNs, std::int64_t stopNs, bool setStop);

    GstElementPtr m_pipeline;
    GstElement* m_control = nullptr;  // the pipeline when it takes state changes; not owned
    GstElement* m_seeking = nullptr;  // the pipeline when it seeks; not owned
    GstElement* m_audio = nullptr;    // the element with the sound volume; not owned
    GstElement* m_panorama = nullptr; // owned by the pipeline; null when unavailable
    GstBus* m_bus = nullptr;          // one reference, while events are taken from it
    unsigned long m_busHandler = 0;
    bool m_installedVideoSink = false;
    std::unique_ptr<VideoFrameTap> m_tap;
    std::shared_ptr<EventQueue> m_events;
    std::shared_ptr<FrameRoute> m_route;
    Handle m_ownerWnd = kNoHandle;
    VideoFrameReceiver m_receiver;
    QString m_mediaFile;
    QRect m_displayRect;
    Handle m_owner = kNoHandle;
    bool m_videoVisible = false;
    bool m_autoShow = true;
    long m_balance = 0;
    std::int64_t m_stopNs = -1;
};

// The text after the last "." of `path`, lower-cased; the whole path lower-cased without one.
QString GetFileExtension(const QString& path);
