#include "DXGraph.h"

#include "MediaLog.h"
#include "MessageTarget.h"

#include <QFileInfo>

#include <gst/gst.h>

#include <cmath>

namespace {

constexpr GstClockTime kStateWait = 10 * GST_MSECOND;
// Opening a file reads its headers and decodes the first frame before it is declared playable.
constexpr GstClockTime kPrerollWait = 10 * GST_SECOND;
constexpr long kSilent = -10000;
constexpr long kBalanceLimit = 10000;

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

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
    {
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
        default:
            break;
        }
        return GST_BUS_PASS;
    }
};

CDXGraph::CDXGraph() = default;

CDXGraph::~CDXGraph()
{
    Release();
}

bool CDXGraph::Create()
{
    if (m_pipeline || !GstSupport::ensureInitialised())
        return false;
    GstElementPtr pipeline = GstSupport::makeElement("playbin");
    std::unique_ptr<VideoFrameTap> tap = VideoFrameTap::create();
    GstElementPtr audioSink = makeAudioSink();
    if (!pipeline || !tap || !audioSink) {
        qCWarning(lcMedia) << "the media player cannot be made: playbin, the video output or an audio sink is missing";
        return false;
    }
    g_object_set(pipeline.get(), "video-sink", tap->element(), "audio-sink", audioSink.get(), nullptr);
    GstElementPtr panorama = GstSupport::makeElement("audiopanorama");
    if (panorama) {
        g_object_set(panorama.get(), "method", 1, nullptr); // simple: only the other side is lowered
        g_object_set(pipeline.get(), "audio-filter", panorama.get(), nullptr);
    }
    m_events = std::make_shared<EventQueue>();
    GstBus* bus = gst_element_get_bus(pipeline.get());
    gst_bus_set_sync_handler(bus, &EventQueue::onBusMessage, new std::shared_ptr<EventQueue>(m_events),
                             [](gpointer data) { delete static_cast<std::shared_ptr<EventQueue>*>(data); });
    gst_object_unref(bus);

    m_panorama = panorama.get();
    m_pipeline = std::move(pipeline);
    m_tap = std::move(tap);
    m_tap->setEnabled(false);
    m_videoVisible = false;
    m_autoShow = true;
    m_balance = 0;
    m_stopNs = -1;
    return true;
}

long CDXGraph::Release()
{
    if (m_pipeline) {
        // The null state joins the streaming threads: no frame or event arrives after it.
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(m_pipeline.get());
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    m_pipeline.reset();
    m_panorama = nullptr;
    m_tap.reset();
    m_events.reset();
    m_videoVisible = false;
    return 0;
}

bool CDXGraph::RenderFile(const QString& path)
{
    if (!m_pipeline)
        return false;
    m_mediaFile = path;
    m_events->clear();
    m_stopNs = -1;
    if (GetFileExtension(path) == QLatin1String("swf")) {
        qCInfo(lcMedia) << "no Flash player on this system:" << path;
        return false;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        qCInfo(lcMedia) << "media file missing or unreadable:" << path;
        return false;
    }
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr);
    if (!uri)
        return false;
    g_object_set(m_pipeline.get(), "uri", uri, nullptr);
    g_free(uri);
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(m_pipeline.get(), nullptr, nullptr, kPrerollWait) == GST_STATE_CHANGE_FAILURE) {
        qCInfo(lcMedia) << "not a playable media file:" << path;
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        m_events->clear();
        return false;
    }
    return true;
}

CDXGraph::State CDXGraph::currentState() const
{
    if (!m_pipeline)
        return State::Unknown;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(m_pipeline.get(), &current, &pending, kStateWait) == GST_STATE_CHANGE_FAILURE)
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
    return gst_element_set_state(m_pipeline.get(), GstState(target)) != GST_STATE_CHANGE_FAILURE;
}

bool CDXGraph::Run()
{
    if (!m_pipeline)
        return false;
    if (currentState() == State::Running)
        return true;
    // Shown before the change: the one frame of a picture can arrive before it returns.
    const bool wasVisible = m_videoVisible;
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
    if (!m_pipeline)
        return false;
    return currentState() == State::Paused || changeState(GST_STATE_PAUSED);
}

bool CDXGraph::Stop()
{
    if (!m_pipeline)
        return false;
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
    m_tap->setOutputSize(rect.size());
    SetVideoVisible(owner != kNoHandle);
    return true;
}

bool CDXGraph::ResizeVideoWindow(long left, long top, long width, long height)
{
    if (!m_tap)
        return false;
    m_displayRect = QRect(int(left), int(top), int(width), int(height));
    m_tap->setOutputSize(m_displayRect.size());
    return true;
}

bool CDXGraph::SetVideoVisible(bool visible)
{
    if (!m_tap)
        return false;
    m_videoVisible = visible;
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

bool CDXGraph::SetFullScreen(bool fullScreen)
{
    return m_tap && !fullScreen;
}

void CDXGraph::SetFrameReceiver(VideoFrameReceiver receiver)
{
    if (m_tap)
        m_tap->setReceiver(std::move(receiver));
}

bool CDXGraph::GetCurrentPosition(double* seconds) const
{
    gint64 position = 0;
    if (!m_pipeline || !seconds || !gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &position))
        return false;
    *seconds = double(position) / GST_SECOND;
    return true;
}

bool CDXGraph::GetDuration(double* seconds) const
{
    gint64 duration = 0;
    if (!m_pipeline || !seconds || !gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &duration))
        return false;
    *seconds = double(duration) / GST_SECOND;
    return true;
}

bool CDXGraph::GetStopPosition(double* seconds) const
{
    if (m_pipeline && seconds && m_stopNs >= 0) {
        *seconds = double(m_stopNs) / GST_SECOND;
        return true;
    }
    return GetDuration(seconds);
}

std::int64_t CDXGraph::secondsToMediaTime(double seconds)
{
    return std::int64_t(seconds * 10000000.0);
}

bool CDXGraph::seek(std::int64_t startNs, std::int64_t stopNs, bool setStop)
{
    if (!m_pipeline || startNs < 0 || (setStop && stopNs < startNs))
        return false;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);
    if (!gst_element_seek(m_pipeline.get(), 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, startNs,
                          setStop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, setStop ? stopNs : -1))
        return false;
    // A paused pipeline shows the new frame before the seek counts as done.
    gst_element_get_state(m_pipeline.get(), nullptr, nullptr, kPrerollWait);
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
    if (!m_pipeline || rate == 0.0 || !std::isfinite(rate) ||
        !gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &position))
        return false;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (rate > 0)
        return gst_element_seek(m_pipeline.get(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position,
                                m_stopNs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, m_stopNs);
    return gst_element_seek(m_pipeline.get(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                            GST_SEEK_TYPE_SET, position);
}

double CDXGraph::volumeToAmplitude(long volume)
{
    if (volume <= kSilent)
        return 0.0;
    return std::pow(10.0, double(volume) / 2000.0);
}

long CDXGraph::amplitudeToVolume(double amplitude)
{
    if (!(amplitude > 0.0))
        return kSilent;
    const long volume = std::lround(2000.0 * std::log10(amplitude));
    return std::max(kSilent, std::min(0L, volume));
}

double CDXGraph::balanceToPanorama(long balance)
{
    const long magnitude = std::min(std::labs(balance), kBalanceLimit);
    const double lowered = magnitude == kBalanceLimit ? 1.0 : 1.0 - std::pow(10.0, -double(magnitude) / 2000.0);
    // A positive balance favours the right: the left side is the one lowered.
    return balance < 0 ? -lowered : lowered;
}

bool CDXGraph::SetAudioVolume(long volume)
{
    if (!m_pipeline || volume > 0 || volume < kSilent)
        return false;
    g_object_set(m_pipeline.get(), "volume", volumeToAmplitude(volume), nullptr);
    return true;
}

long CDXGraph::GetAudioVolume() const
{
    if (!m_pipeline)
        return 0;
    gdouble amplitude = 1.0;
    g_object_get(m_pipeline.get(), "volume", &amplitude, nullptr);
    return amplitudeToVolume(amplitude);
}

bool CDXGraph::SetAudioBalance(long balance)
{
    if (!m_panorama || balance < -kBalanceLimit || balance > kBalanceLimit)
        return false;
    g_object_set(m_panorama, "panorama", gfloat(balanceToPanorama(balance)), nullptr);
    m_balance = balance;
    return true;
}

long CDXGraph::GetAudioBalance() const
{
    return m_panorama ? m_balance : 0;
}

QString GetFileExtension(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}
