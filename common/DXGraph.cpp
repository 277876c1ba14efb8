/*
 * Wraps a GStreamer playbin, or an attached pipeline, as a media player. Create or Attach set the
 * pipeline up and QueryGraphInterfaces records which parts it offers; RenderFile then prepares a
 * file, Run, Pause and Stop change its state, and the seek methods move and time it. Two shared
 * structures cross threads. EventQueue takes end-of-stream and error messages from the bus on
 * streaming threads, and the owner's thread drains it with HandleEvent or DrainEvents. FrameRoute
 * carries decoded frames from the video tap to the receiver or the full-screen window and keeps
 * the last one for snapshots.
 */
#include "DXGraph.h"

#include "AtomicFile.h"
#include "FullScreenVideoWindow.h"
#include "MediaLog.h"
#include "MessageTarget.h"
#include "RegularFile.h"

#include <QFileInfo>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// currentState waits at most this long for a change under way, so a state query never blocks the
// owner's thread for long.
constexpr GstClockTime kStateWait = 10 * GST_MSECOND;
// Opening a file reads its headers and decodes the first frame before it is declared playable.
constexpr GstClockTime kPrerollWait = 10 * GST_SECOND;
// Volume and balance limits in hundredths of a decibel: -10000 is 100 dB down, taken as silence.
constexpr long kSilent = -10000;
constexpr long kBalanceLimit = 10000;

// Picks the sound output. The named factory comes first, then the desktop's automatic sink, then a
// sink that discards sound, so the player can still be built on a system with no audio output.
GstElementPtr makeAudioSink()
{
    const QByteArray chosen = qgetenv("LED_AUDIO_SINK");
    if (!chosen.isEmpty()) {
        // Only a factory name is taken from the environment, never a pipeline description.
        if (GstElementPtr sink = GstSupport::makeElement(chosen.constData()))
            return sink;
        qCWarning(lcMedia) << "audio sink" << chosen << "does not exist; using the desktop's";
    }
    if (GstElementPtr sink = GstSupport::makeElement("autoaudiosink"))
        return sink;
    return GstSupport::makeElement("fakesink");
}

} // namespace

// Events of the pipeline's bus, queued on streaming threads and taken on the owner's thread.
struct CDXGraph::EventQueue
{
    std::mutex mutex;
    std::deque<long> codes;
    Handle window = kNoHandle;
    MessageId message = WM_GRAPHNOTIFY;
    LParam instanceData = 0;

    // The posting target is copied under the lock and the message posted after it is released, so
    // a slow post never holds up the owner's pop or SetNotifyWindow. Each pushed event posts one
    // message; pop takes them in arrival order.
    void push(long code)
    {
        Handle target;
        MessageId id;
        LParam data;
        {
            std::lock_guard<std::mutex> lock(mutex);
            codes.push_back(code);
            target = window;
            id = message;
            data = instanceData;
        }
        if (target != kNoHandle)
            postMessage(target, id, 0, data);
    }

    // False when nothing is queued; otherwise moves the oldest code into `code`.
    bool pop(long& code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (codes.empty())
            return false;
        code = codes.front();
        codes.pop_front();
        return true;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.clear();
    }

    // Runs on the thread that posts the message (the bus's "sync-message" signal), so a
    // pipeline attached with a bus handler of its own keeps that handler.
    static void onBusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        // `data` is the heap-held shared_ptr given to g_signal_connect_data, which deletes it when
        // the handler is disconnected. The queue therefore outlives m_events.reset() for as long
        // as the handler is connected.
        EventQueue& queue = **static_cast<std::shared_ptr<EventQueue>*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            queue.push(EC_COMPLETE);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            qCInfo(lcMedia) << "playing stopped on an error:" << (error ? error->message : "unknown");
            g_clear_error(&error);
            queue.push(EC_ERRORABORT);
            break;
        }
        // Every other bus message is ignored; only the end of the stream and errors become events.
        default:
            break;
        }
    }
};

// Where decoded frames go: to the caller's receiver, or to the full-screen window while
// there is one. Shared with the streaming threads.
struct CDXGraph::FrameRoute
{
    std::mutex mutex;
    VideoFrameReceiver receiver;
    std::unique_ptr<FullScreenVideoWindow> fullScreen;
    QImage last;

    // Stores every frame in `last`, even when nobody receives it, so SaveCurrentImage and
    // SetFullScreen have a picture. The full-screen window takes precedence over the receiver; the
    // lock keeps a swap in SetFullScreen from racing a delivery.
    void deliver(const QImage& frame)
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = frame;
        if (fullScreen)
            fullScreen->show(frame);
        else if (receiver)
            receiver(frame);
    }
};

CDXGraph::CDXGraph() = default;

CDXGraph::~CDXGraph()
{
    Release();
}

bool CDXGraph::Create()
{
    // Fails if a pipeline exists, so Release must come first to make a new one.
    if (m_pipeline || !GstSupport::ensureInitialised())
        return false;
    // Attach leaves the bus and the route of a released pipeline behind; Create starts clean.
    GstElementPtr pipeline = GstSupport::makeElement("playbin");
    std::unique_ptr<VideoFrameTap> tap = VideoFrameTap::create();
    GstElementPtr audioSink = makeAudioSink();
    if (!pipeline || !tap || !audioSink) {
        qCWarning(lcMedia)
            << "the media player cannot be made: playbin, the video output or an audio sink is missing";
        return false;
    }
    // The tap becomes playbin's video output and the chosen sink its audio output. Without
    // audiopanorama the pipeline still works, but balance stays unusable (m_panorama null).
    g_object_set(pipeline.get(), "video-sink", tap->element(), "audio-sink", audioSink.get(), nullptr);
    GstElementPtr panorama = GstSupport::makeElement("audiopanorama");
    if (panorama) {
        g_object_set(panorama.get(), "method", 1, nullptr); // simple: only the other side is lowered
        g_object_set(pipeline.get(), "audio-filter", panorama.get(), nullptr);
    }
    m_panorama = panorama.get();
    // The ownership moves only after every required element exists, so a failed Create leaves the
    // object without a pipeline.
    m_pipeline = std::move(pipeline);
    m_tap = std::move(tap);
    resetPlayState();
    // With playbin every part is found, so this normally returns true.
    return QueryGraphInterfaces();
}

// Called after every new pipeline. A fresh FrameRoute replaces the old one, and the tap holds it
// only weakly, so frames arriving after Release drops m_route are discarded instead of reaching a
// freed route. The tap starts disabled: nothing is delivered until Run, SetDisplayWindow or
// SetVideoVisible enables it.
void CDXGraph::resetPlayState()
{
    if (m_tap) {
        m_route = std::make_shared<FrameRoute>();
        m_route->receiver = m_receiver;
        std::weak_ptr<FrameRoute> route = m_route;
        m_tap->setReceiver([route](const QImage& frame) {
            if (const std::shared_ptr<FrameRoute> target = route.lock())
                target->deliver(frame);
        });
        m_tap->setEnabled(false);
    }
    m_videoVisible = false;
    m_autoShow = true;
    m_balance = 0;
    m_stopNs = -1;
}

bool CDXGraph::Attach(GstElement* pipeline)
{
    Release();
    if (!pipeline)
        return true;
    if (!GstSupport::ensureInitialised())
        return false;
    // Takes its own reference; the caller's reference is left untouched and Release drops only
    // this one.
    m_pipeline.reset(GST_ELEMENT(gst_object_ref(pipeline)));
    const bool found = QueryGraphInterfaces();
    resetPlayState();
    return found;
}

bool CDXGraph::QueryGraphInterfaces()
{
    if (!m_pipeline)
        return false;
    GstElement* pipeline = m_pipeline.get();
    // The count reaches 6 when control, bus, seeking and volume each add 1 and the video output
    // adds 2.
    int found = 0;
    // State control and seeking: a pipeline changes state and seeks as a whole.
    m_control = GST_IS_PIPELINE(pipeline) ? pipeline : nullptr;
    found += m_control != nullptr;
    // Events: the pipeline's bus.
    if (!m_bus && GST_IS_PIPELINE(pipeline)) {
        m_events = std::make_shared<EventQueue>();
        m_bus = gst_element_get_bus(pipeline);
        gst_bus_enable_sync_message_emission(m_bus);
        m_busHandler = g_signal_connect_data(
            m_bus, "sync-message", G_CALLBACK(&EventQueue::onBusMessage),
            new std::shared_ptr<EventQueue>(m_events),
            [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<EventQueue>*>(data); },
            GConnectFlags(0));
    }
    found += m_bus != nullptr;
    // Video: this player's own output, or one installed where the pipeline has none.
    GObjectClass* type = G_OBJECT_GET_CLASS(pipeline);
    // A sink already set on an attached pipeline is kept (its extra reference dropped); only an
    // empty video-sink gets this player's tap. m_installedVideoSink tells Release to unset it
    // again.
    if (!m_tap && g_object_class_find_property(type, "video-sink")) {
        GstElement* sink = nullptr;
        g_object_get(pipeline, "video-sink", &sink, nullptr);
        if (sink) {
            gst_object_unref(sink);
        } else if (std::unique_ptr<VideoFrameTap> tap = VideoFrameTap::create()) {
            g_object_set(pipeline, "video-sink", tap->element(), nullptr);
            m_tap = std::move(tap);
            m_installedVideoSink = true;
        }
    }
    found += m_tap ? 2 : 0; // the basic video and the video window
    // Sound: the pipeline's own volume.
    GParamSpec* volume = g_object_class_find_property(type, "volume");
    // Only a double-valued "volume" property is used, matching the double that SetAudioVolume and
    // GetAudioVolume pass.
    m_audio = volume && volume->value_type == G_TYPE_DOUBLE ? pipeline : nullptr;
    found += m_audio != nullptr;
    m_seeking = m_control;
    found += m_seeking != nullptr;
    return found == 6;
}

bool CDXGraph::ConnectFilters(GstPad* out, GstPad* in, const GstCaps* caps)
{
    if (!m_pipeline || !out || !in)
        return false;
    // Both pads must belong to elements of this pipeline.
    for (GstPad* pad : {out, in}) {
        if (!GST_IS_PAD(pad) || !gst_object_has_as_ancestor(GST_OBJECT(pad), GST_OBJECT(m_pipeline.get())))
            return false;
    }
    if (GST_PAD_DIRECTION(out) != GST_PAD_SRC || GST_PAD_DIRECTION(in) != GST_PAD_SINK)
        return false;
    if (caps) {
        // With a filter, the query returns only the caps `out` can produce among `caps`; an empty
        // result means it produces none of them.
        GstCaps* offered = gst_pad_query_caps(out, const_cast<GstCaps*>(caps));
        const bool taken =
            !gst_caps_is_empty(offered) && gst_pad_query_accept_caps(in, const_cast<GstCaps*>(caps));
        gst_caps_unref(offered);
        if (!taken)
            return false;
    }
    return gst_pad_link(out, in) == GST_PAD_LINK_OK;
}

void CDXGraph::DisconnectFilters(GstPad* pad)
{
    if (!m_pipeline || !pad || !GST_IS_PAD(pad))
        return;
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return;
    // gst_pad_unlink takes the source pad first, so the order depends on which side `pad` is.
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        gst_pad_unlink(pad, peer);
    else
        gst_pad_unlink(peer, pad);
    gst_object_unref(peer);
}

// The order matters. The null state stops the streaming threads first, then the bus handler is
// disconnected, which frees its hold on the queue, and only then is the pipeline dropped.
long CDXGraph::Release()
{
    if (m_pipeline) {
        // The null state joins the streaming threads: no frame or event arrives after it.
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        if (m_installedVideoSink)
            g_object_set(m_pipeline.get(), "video-sink", nullptr, nullptr);
    }
    if (m_bus) {
        g_signal_handler_disconnect(m_bus, m_busHandler);
        gst_bus_disable_sync_message_emission(m_bus);
        gst_object_unref(m_bus);
        m_bus = nullptr;
        m_busHandler = 0;
    }
    if (m_route) {
        // The full-screen window is closed under the route's lock, so a frame still being
        // delivered never meets a destroyed window.
        std::lock_guard<std::mutex> lock(m_route->mutex);
        m_route->fullScreen.reset();
    }
    m_pipeline.reset();
    m_control = nullptr;
    m_seeking = nullptr;
    m_audio = nullptr;
    m_panorama = nullptr;
    m_installedVideoSink = false;
    m_tap.reset();
    m_route.reset();
    m_events.reset();
    m_videoVisible = false;
    return 0;
}

bool CDXGraph::RenderFile(const QString& path)
{
    if (!m_pipeline)
        return false;
    m_mediaFile = path;
    // Events from the previous file are discarded, so an old end of stream is not taken as the end
    // of this one.
    if (m_events)
        m_events->clear();
    m_stopNs = -1;
    if (GetFileExtension(path) == QLatin1String("swf")) {
        qCInfo(lcMedia) << "no Flash player on this system:" << path;
        return false;
    }
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(m_pipeline.get()), "uri")) {
        qCInfo(lcMedia) << "the attached pipeline plays no files";
        return false;
    }
    // The player opens the file by name and would wait in open() on a FIFO for good: only a
    // regular file that can be opened is given to it. A media file may be of any size.
    const RegularFile::Result checked = RegularFile::check(path, std::numeric_limits<qint64>::max());
    if (!checked.ok()) {
        qCInfo(lcMedia).noquote() << "not played:" << checked.error;
        return false;
    }
    const QFileInfo file(path);
    // The old file is closed by taking the pipeline to the null state before the uri changes.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr);
    if (!uri)
        return false;
    g_object_set(m_pipeline.get(), "uri", uri, nullptr);
    g_free(uri);
    // Pausing makes playbin read the file and preroll the first frame. The bounded wait turns an
    // unreadable or undecodable file into a failure here rather than later.
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(m_pipeline.get(), nullptr, nullptr, kPrerollWait) == GST_STATE_CHANGE_FAILURE) {
        qCInfo(lcMedia) << "not a playable media file:" << path;
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        // An error queued during the failed preroll is dropped too.
        if (m_events)
            m_events->clear();
        return false;
    }
    return true;
}

CDXGraph::State CDXGraph::currentState() const
{
    if (!m_control)
        return State::Unknown;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(m_control, &current, &pending, kStateWait) == GST_STATE_CHANGE_FAILURE)
        return State::Unknown;
    // A change still under way counts as the state it is heading for.
    switch (pending != GST_STATE_VOID_PENDING ? pending : current) {
    case GST_STATE_PLAYING:
        return State::Running;
    case GST_STATE_PAUSED:
        return State::Paused;
    default:
        return State::Stopped;
    }
}

bool CDXGraph::changeState(int target)
{
    // `target` is a GstState passed as int; an asynchronous change counts as success.
    return gst_element_set_state(m_control, GstState(target)) != GST_STATE_CHANGE_FAILURE;
}

bool CDXGraph::Run()
{
    if (!m_control)
        return false;
    if (currentState() == State::Running)
        return true;
    // Shown before the change: the one frame of a picture can arrive before it returns.
    const bool wasVisible = m_videoVisible;
    // If the change fails, the earlier visibility is restored, so a failed Run leaves the video as
    // it was.
    if (m_autoShow)
        SetVideoVisible(true);
    if (!changeState(GST_STATE_PLAYING)) {
        SetVideoVisible(wasVisible);
        return false;
    }
    return true;
}

bool CDXGraph::Pause()
{
    if (!m_control)
        return false;
    return currentState() == State::Paused || changeState(GST_STATE_PAUSED);
}

bool CDXGraph::Stop()
{
    if (!m_control)
        return false;
    // Stop goes to READY, not NULL, so the file stays open and Run or Pause can resume it.
    // currentState reports READY as Stopped.
    return currentState() == State::Stopped || changeState(GST_STATE_READY);
}

bool CDXGraph::IsRunning() const
{
    return currentState() == State::Running;
}

bool CDXGraph::IsPaused() const
{
    return currentState() == State::Paused;
}

bool CDXGraph::IsStopped() const
{
    return currentState() == State::Stopped;
}

bool CDXGraph::HandleEvent()
{
    if (!m_events)
        return false;
    long code = 0;
    // Codes before the first end are discarded as they are taken.
    while (m_events->pop(code)) {
        if (code == EC_COMPLETE || code == EC_ERRORABORT)
            return true;
    }
    return false;
}

void CDXGraph::DrainEvents()
{
    if (!m_events)
        return;
    bool ended = false;
    long code = 0;
    while (m_events->pop(code))
        ended = ended || code == EC_COMPLETE || code == EC_ERRORABORT;
    if (ended)
        Stop();
}

bool CDXGraph::SetNotifyWindow(Handle window, MessageId message, LParam instanceData)
{
    if (!m_events)
        return false;
    // Taken under the queue's lock because push reads these fields on streaming threads.
    std::lock_guard<std::mutex> lock(m_events->mutex);
    m_events->window = window;
    m_events->message = message;
    m_events->instanceData = instanceData;
    return true;
}

bool CDXGraph::SetDisplayWindow(Handle owner, const QRect& rect)
{
    if (!m_tap)
        return false;
    m_owner = owner;
    m_displayRect = rect;
    // A full-screen video keeps the screen's size; the rectangle counts when it comes back.
    if (!GetFullScreen())
        m_tap->setOutputSize(rect.size());
    // A null owner hides the video but keeps the rectangle.
    SetVideoVisible(owner != kNoHandle);
    return true;
}

bool CDXGraph::ResizeVideoWindow(long left, long top, long width, long height)
{
    if (!m_tap)
        return false;
    m_displayRect = QRect(int(left), int(top), int(width), int(height));
    if (!GetFullScreen())
        m_tap->setOutputSize(m_displayRect.size());
    return true;
}

bool CDXGraph::SetVideoVisible(bool visible)
{
    if (!m_tap)
        return false;
    m_videoVisible = visible;
    // The tap is enabled or disabled, so hidden video still plays but delivers no frames.
    m_tap->setEnabled(visible);
    return true;
}

bool CDXGraph::SetAutoShow(bool autoShow)
{
    if (!m_tap)
        return false;
    m_autoShow = autoShow;
    return true;
}

bool CDXGraph::SetWindowState(bool shown)
{
    return SetVideoVisible(shown);
}

bool CDXGraph::SetFullScreen(bool fullScreen)
{
    if (!m_tap || !m_route)
        return false;
    if (fullScreen == GetFullScreen())
        return true;
    std::unique_ptr<FullScreenVideoWindow> window;
    QImage last;
    if (fullScreen) {
        QString why;
        // The window is opened before the lock is taken, so a slow open never stalls frame
        // delivery. The tap is sized to it and enabled even if the video was hidden.
        window = FullScreenVideoWindow::open(QByteArray(), &why);
        if (!window) {
            qCInfo(lcMedia) << "no full-screen video:" << why;
            return false;
        }
        m_tap->setOutputSize(window->geometry().size());
        m_tap->setEnabled(true);
    }
    {
        std::lock_guard<std::mutex> lock(m_route->mutex);
        // Swapped under the lock, so a delivery sees either the old route target or the new one.
        // On leaving, `window` receives the old window and destroys it at return, outside the
        // lock.
        std::swap(window, m_route->fullScreen);
        last = m_route->last;
        // A paused video sends no new frame: the window starts with the one shown last.
        if (m_route->fullScreen)
            m_route->fullScreen->show(last);
    }
    if (!fullScreen) {
        // Back to the display rectangle; the old window goes with `window` here.
        m_tap->setOutputSize(m_displayRect.size());
        // Restores the visibility chosen before full screen, since entering it enabled the tap.
        m_tap->setEnabled(m_videoVisible);
    }
    return true;
}

bool CDXGraph::GetFullScreen() const
{
    if (!m_route)
        return false;
    std::lock_guard<std::mutex> lock(m_route->mutex);
    return m_route->fullScreen != nullptr;
}

std::uint32_t CDXGraph::fullScreenWindowId() const
{
    if (!m_route)
        return 0;
    std::lock_guard<std::mutex> lock(m_route->mutex);
    return m_route->fullScreen ? m_route->fullScreen->windowId() : 0;
}

void CDXGraph::SetFrameReceiver(VideoFrameReceiver receiver)
{
    // The copy in m_receiver survives Release, and resetPlayState hands it to each new route.
    m_receiver = receiver;
    if (m_route) {
        std::lock_guard<std::mutex> lock(m_route->mutex);
        m_route->receiver = std::move(receiver);
    }
}

bool CDXGraph::GetCurrentPosition(double* seconds) const
{
    gint64 position = 0;
    if (!m_seeking || !seconds || !gst_element_query_position(m_seeking, GST_FORMAT_TIME, &position))
        return false;
    *seconds = double(position) / GST_SECOND;
    return true;
}

bool CDXGraph::GetDuration(double* seconds) const
{
    gint64 duration = 0;
    if (!m_seeking || !seconds || !gst_element_query_duration(m_seeking, GST_FORMAT_TIME, &duration))
        return false;
    *seconds = double(duration) / GST_SECOND;
    return true;
}

bool CDXGraph::GetStopPosition(double* seconds) const
{
    if (m_seeking && seconds && m_stopNs >= 0) {
        *seconds = double(m_stopNs) / GST_SECOND;
        return true;
    }
    // Without a stop set by SetStartStopPositions, the stop is the end of the stream.
    return GetDuration(seconds);
}

std::int64_t CDXGraph::secondsToMediaTime(double seconds)
{
    // Example: 1.5 s gives 15,000,000 units of 100 ns; the callers multiply by 100 to get
    // 1,500,000,000 ns for GStreamer.
    return std::int64_t(seconds * 10000000.0);
}

bool CDXGraph::seek(std::int64_t startNs, std::int64_t stopNs, bool setStop)
{
    // Rejects a negative start and a stop before the start. A stop of -1 with GST_SEEK_TYPE_NONE
    // keeps the current stop.
    if (!m_seeking || startNs < 0 || (setStop && stopNs < startNs))
        return false;
    // A flushing seek drops queued data; snapping to a key unit lands on the key frame at or
    // before the target.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);
    if (!gst_element_seek(m_seeking, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, startNs,
                          setStop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, setStop ? stopNs : -1))
        return false;
    // A paused pipeline shows the new frame before the seek counts as done.
    gst_element_get_state(m_seeking, nullptr, nullptr, kPrerollWait);
    if (setStop)
        m_stopNs = stopNs;
    return true;
}

bool CDXGraph::SetCurrentPosition(double seconds)
{
    return seek(secondsToMediaTime(seconds) * 100, -1, false);
}

bool CDXGraph::SetStartStopPositions(double start, double stop)
{
    return seek(secondsToMediaTime(start) * 100, secondsToMediaTime(stop) * 100, true);
}

bool CDXGraph::SetPlaybackRate(double rate)
{
    gint64 position = 0;
    if (!m_seeking || rate == 0.0 || !std::isfinite(rate) ||
        !gst_element_query_position(m_seeking, GST_FORMAT_TIME, &position))
        return false;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // A forward rate plays from the current position to the stored stop, or to the end when none
    // is stored (m_stopNs -1 with type NONE). A backward rate plays the span from 0 to the current
    // position in reverse; at 5 s with rate -1 it plays 5 s back to 0.
    if (rate > 0)
        return gst_element_seek(m_seeking, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position,
                                m_stopNs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, m_stopNs);
    return gst_element_seek(m_seeking, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET,
                            position);
}

double CDXGraph::volumeToAmplitude(long volume)
{
    if (volume <= kSilent)
        return 0.0;
    // Example: -2000 gives 10^(-2000/2000) = 0.1, and 0 gives 1.0.
    return std::pow(10.0, double(volume) / 2000.0);
}

long CDXGraph::amplitudeToVolume(double amplitude)
{
    // Zero, negative and NaN amplitudes are silent. Example: 0.5 gives lround(2000 * log10 0.5) =
    // lround(-602.06) = -602; results are clamped to -10000..0, so amplitudes above 1 read as 0.
    if (!(amplitude > 0.0))
        return kSilent;
    const long volume = std::lround(2000.0 * std::log10(amplitude));
    return std::max(kSilent, std::min(0L, volume));
}

double CDXGraph::balanceToPanorama(long balance)
{
    // Example: 2000 takes 20 dB off the left, so 1 - 10^-1 = 0.9 of it is lowered. ±10000 is
    // forced to exactly ±1, a side fully silenced.
    const long magnitude = std::min(std::labs(balance), kBalanceLimit);
    const double lowered =
        magnitude == kBalanceLimit ? 1.0 : 1.0 - std::pow(10.0, -double(magnitude) / 2000.0);
    // A positive balance favours the right: the left side is the one lowered.
    return balance < 0 ? -lowered : lowered;
}

bool CDXGraph::SetAudioVolume(long volume)
{
    // Out-of-range values are refused, not clamped.
    if (!m_audio || volume > 0 || volume < kSilent)
        return false;
    g_object_set(m_audio, "volume", volumeToAmplitude(volume), nullptr);
    return true;
}

long CDXGraph::GetAudioVolume() const
{
    if (!m_audio)
        return 0;
    gdouble amplitude = 1.0;
    // Stays 1.0 (volume 0) if the property cannot be read.
    g_object_get(m_audio, "volume", &amplitude, nullptr);
    return amplitudeToVolume(amplitude);
}

bool CDXGraph::SetAudioBalance(long balance)
{
    if (!m_panorama || balance < -kBalanceLimit || balance > kBalanceLimit)
        return false;
    g_object_set(m_panorama, "panorama", gfloat(balanceToPanorama(balance)), nullptr);
    // The requested value is kept as given, so GetAudioBalance returns exactly what was set rather
    // than converting the float back.
    m_balance = balance;
    return true;
}

long CDXGraph::GetAudioBalance() const
{
    return m_panorama ? m_balance : 0;
}

int CDXGraph::HasVideoStream(const QString& path) const
{
    if (!GstSupport::ensureInitialised())
        return 0;
    GError* error = nullptr;
    // The discoverer gives up on a file after kPrerollWait.
    GstDiscoverer* discoverer = gst_discoverer_new(kPrerollWait, &error);
    if (!discoverer) {
        qCInfo(lcMedia) << "no media probe:" << (error ? error->message : "unknown");
        g_clear_error(&error);
        return 0;
    }
    // The whole path is probed: a shortened one would name another file.
    int answer = -1;
    const QFileInfo file(path);
    // A path that is not an existing regular file is never probed and answers -1.
    gchar* uri = file.isFile()
                     ? gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr)
                     : nullptr;
    GstDiscovererInfo* info = uri ? gst_discoverer_discover_uri(discoverer, uri, &error) : nullptr;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        GList* video = gst_discoverer_info_get_video_streams(info);
        answer = video ? 1 : 0;
        gst_discoverer_stream_info_list_free(video);
    } else {
        qCInfo(lcMedia) << "not readable as media:" << path;
    }
    if (info)
        gst_discoverer_info_unref(info);
    g_clear_error(&error);
    g_free(uri);
    g_object_unref(discoverer);
    return answer;
}

QByteArray CDXGraph::bmpFileBytes(const QImage& frame)
{
    // Converting to RGB32 gives 4 bytes per pixel in B, G, R, X order in memory, the byte order of
    // a 32-bit BMP, and rows with no padding.
    const QImage picture = frame.convertToFormat(QImage::Format_RGB32);
    constexpr quint32 kFileHeader = 14;
    constexpr quint32 kInfoHeader = 40;
    const quint32 rowBytes = quint32(picture.width()) * 4;
    const quint32 imageBytes = rowBytes * quint32(picture.height());
    QByteArray bytes(int(kFileHeader + kInfoHeader + imageBytes), '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    // Writes `value` little-endian in `width` bytes, as BMP headers require.
    auto put = [out](int at, quint32 value, int width) {
        for (int i = 0; i < width; ++i)
            out[at + i] = uchar(value >> (8 * i));
    };
    auto put16 = [&put](int at, quint16 value) { put(at, value, 2); };
    auto put32 = [&put](int at, quint32 value) { put(at, value, 4); };
    // File header: magic, file size (the image with its header, plus this header), two
    // reserved words, offset of the pixels (32 bits a pixel: no palette).
    out[0] = 'B';
    out[1] = 'M';
    // Example: a 2x3 frame has 8-byte rows and 24 image bytes, so the file is 40 + 24 + 14 = 78
    // bytes with pixels at offset 54.
    put32(2, kInfoHeader + imageBytes + kFileHeader);
    put32(10, kFileHeader + kInfoHeader);
    // Information header: size, width, height (positive: rows bottom up), planes, bits
    // a pixel, no compression, image size; resolution and colour counts stay 0.
    put32(14, kInfoHeader);
    put32(18, quint32(picture.width()));
    put32(22, quint32(picture.height()));
    put16(26, 1);
    put16(28, 32);
    put32(30, 0);
    put32(34, imageBytes);
    // Image row y goes to row height-1-y of the file. In the 2x3 example the top row lands at 54 +
    // 2 * 8 = 70, the last of the three.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(out + kFileHeader + kInfoHeader + quint32(picture.height() - 1 - y) * rowBytes,
                    picture.constScanLine(y), rowBytes);
    return bytes;
}

bool CDXGraph::SaveCurrentImage(const QString& path) const
{
    if (!m_tap || !m_route)
        return false;
    QImage frame;
    {
        std::lock_guard<std::mutex> lock(m_route->mutex);
        // Copied under the lock, then encoded and written outside it, so frame delivery is not
        // held up by disk writes.
        frame = m_route->last;
    }
    if (frame.isNull())
        return false;
    QString error;
    // The file is written whole or not at all; on failure an existing file at `path` stays as it
    // was.
    if (!writeFileAtomically(path, bmpFileBytes(frame), &error)) {
        qCInfo(lcMedia) << "the picture cannot be written:" << error;
        return false;
    }
    return true;
}

QString GetFileExtension(const QString& path)
{
    // Example: "clip.SWF" gives "swf". Only the last dot counts, so "a.tar.gz" gives "gz".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}
