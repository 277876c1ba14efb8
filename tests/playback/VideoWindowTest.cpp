// The video window and the capture preview through the control object, on a worker thread
// with a real window host: media files made for the test play to their end and the worker
// receives the item-finished message; files that cannot play end at once.
#include "ControlObject.h"
#include "HeadlessPlatform.h"
#include "MediaFixtures.h"
#include "SimulatedCaptureDevice.h"
#include "TVCapFilter.h"
#include "UnaidedDS.h"
#include "VideoSurfaceWindow.h"
#include "VideoWnd.h"

#include "MessageIds.h"
#include "MessageTarget.h"
#include "OptionStore.h"
#include "ThreadMessages.h"
#include "WindowHost.h"
#include "WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include <sys/stat.h>

namespace {

// Path of a named test file in the folder MediaFixtures makes. The file need not exist;
// "absent.webm" relies on that.
QString mediaFile(const char* name)
{
    return QDir(MediaFixtures::sharedFolder()).filePath(QString::fromLatin1(name));
}

// The default rectangle is left 8, top 4, right 48, bottom 34. That is a 40 x 30 window, matching
// QRect(8, 4, 40, 30) used in withVideoWindow. The content rectangle has the same size at origin
// 0. The path is copied one UTF-16 unit at a time, cut at kPlayPathLength - 1 units.
WINDOWATTRIBUTE videoItem(const QString& path, RECT rect = RECT{8, 4, 48, 34})
{
    WINDOWATTRIBUTE record{};
    record.rcWindow = rect;
    record.nKind = PlayerKind::Video;
    record.textBlock.rcContent = RECT{0, 0, rect.width(), rect.height()};
    const int length = std::min(path.size(), kPlayPathLength - 1);
    for (int i = 0; i < length; ++i)
        record.textBlock.szFile[i] = char16_t(path.at(i).unicode());
    return record;
}

// Runs `body` on a worker thread of its own (its windows and messages live there).
void runOnWorker(std::function<void()> body)
{
    WorkerThread worker;
    ASSERT_TRUE(worker.create(std::move(body)));
    worker.resume();
    // Waits up to 60 s for the body to return; a hang fails the test instead of blocking the run.
    ASSERT_TRUE(worker.join(std::chrono::seconds(60))) << "the worker did not finish";
}

// Runs the calling thread's messages until `done` says so; false after the deadline.
bool pumpUntil(const std::function<bool(const Message&)>& done, Timeout deadline = std::chrono::seconds(30))
{
    // Each turn waits for one message for at most the time left. It returns false at the deadline
    // or when getMessage yields anything but a message. A message that done accepts is returned
    // without being dispatched; every other message is dispatched normally.
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<Timeout>(end - std::chrono::steady_clock::now());
        Message message;
        if (left <= Timeout(0) || getMessage(message, left) != GetResult::Message)
            return false;
        if (done(message))
            return true;
        dispatchMessage(message);
    }
}

// Runs the calling thread's messages until `condition` holds; false after the deadline.
bool pumpUntilTrue(const std::function<bool()>& condition, Timeout deadline = std::chrono::seconds(30))
{
    // Unlike pumpUntil, the condition is checked before each wait, so it returns true at once if
    // it already holds. Every message received is dispatched.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        const auto left = std::chrono::duration_cast<Timeout>(end - std::chrono::steady_clock::now());
        Message message;
        if (left <= Timeout(0) || getMessage(message, left) != GetResult::Message)
            return false;
        dispatchMessage(message);
    }
    return true;
}

// Runs `body` on a worker thread of its own with a video window there that plays `path`.
void withVideoWindow(const QString& path, const std::function<void(CVideoWnd* window)>& body)
{
    // Host and window are made on the worker, so their messages queue there. The window's thread
    // id is the worker's own, so the item-finished message returns to the thread that pumps.
    // Capturing by reference is fine because runOnWorker joins before returning.
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
        std::unique_ptr<CVideoWnd> window = CVideoWnd::create(host->handle(), QRect(8, 4, 40, 30));
        ASSERT_TRUE(window);
        window->SetTextBlock(videoItem(path).textBlock);
        window->SetThreadId(currentThreadId());
        body(window.get());
    });
}

// The item-finished message arrives as a thread message, with no window handle.
bool isItemDone(const Message& message)
{
    return message.window == kNoHandle && message.message == WM_PLAYITEMDONE;
}

class VideoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here needs the generated media, so a failure to make it stops each test at
        // the start.
        ASSERT_FALSE(MediaFixtures::sharedFolder().isEmpty()) << "the test media could not be made";
    }
    static QString file(const char* name) { return mediaFile(name); }
};

TEST_F(VideoWindowTest, MediaPlaysToItsEndAndTheWorkerHearsOfIt)
{
    for (const char* name : {"vp8-sound.webm", "theora.ogg", "still.png"}) {
        SCOPED_TRACE(name);
        // created starts at -1, so a worker that stopped before CreateOneControl fails the check
        // against 1.
        int created = -1;
        bool done = false;
        std::uintptr_t doneWParam = 0;
        HWND window = 0;
        Handle shownAtEnd = 1;
        runOnWorker([&] {
            std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
            CControlObject control;
            const WINDOWATTRIBUTE record = videoItem(file(name));
            created = control.CreateOneControl(host->handle(), currentThreadId(), record);
            window = control.GetSafeHwnd();
            control.Play(record);
            done = pumpUntil([&](const Message& message) {
                // wParam is taken from every message pumpUntil examines. Because a message that
                // done accepts ends the loop, doneWParam ends up holding the finished message's
                // wParam, which must be the control's window handle.
                doneWParam = message.wParam;
                return isItemDone(message);
            });
            // Point (20,20) lies inside the window's rectangle (8..48, 4..34), so no window there
            // means the video window was hidden.
            shownAtEnd = host->windowAt(QPoint(20, 20));
        });
        EXPECT_EQ(created, 1);
        ASSERT_TRUE(done) << "no item-finished message";
        EXPECT_EQ(doneWParam, std::uintptr_t(window));
        EXPECT_EQ(shownAtEnd, kNoHandle) << "the window is hidden when its item has ended";
    }
}

struct KindCase
{
    const char* file;
    int mediaKind;
    bool showsFrames;
};

TEST_F(VideoWindowTest, EachFileEndsOnceWithFramesOnlyWhenItPlays)
{
    // Playable files show frames. The SWF, the broken file and the missing file must end without
    // any frames, and every file must end exactly once.
    const KindCase cases[] = {
        {"vp8-sound.webm", 2, true}, {"still.png", 1, true},    {"movie.SWF", 3, false},
        {"broken.webm", 2, false},   {"absent.webm", 2, false},
    };
    for (const KindCase& row : cases) {
        SCOPED_TRACE(row.file);
        int kind = -1;
        std::uint64_t presented = 0;
        int doneMessages = 0;
        withVideoWindow(file(row.file), [&](CVideoWnd* window) {
            window->PlayItem();
            if (pumpUntil(isItemDone))
                ++doneMessages;
            // Nothing else arrives: a second end would skip the next item.
            pumpUntil(
                [&](const Message& message) {
                    doneMessages += isItemDone(message) ? 1 : 0;
                    return false;
                },
                std::chrono::milliseconds(300));
            // absent.webm reports the same kind as a playable webm, so the kind does not depend on
            // the file opening.
            kind = window->mediaKind();
            presented = window->presentedFrames();
        });
        EXPECT_EQ(doneMessages, 1);
        EXPECT_EQ(kind, row.mediaKind);
        EXPECT_EQ(presented > 0, row.showsFrames) << presented << " frames";
    }
}

// The handler can run on the worker while the test thread reads the list, so both sides take this
// mutex.
std::mutex g_playbackLogMutex;
QStringList g_playbackLog;

void keepPlaybackLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Only lines of the "quillet.playback" category are kept; every other message is dropped, not
    // passed on.
    if (context.category && QLatin1String(context.category) == QLatin1String("quillet.playback")) {
        std::lock_guard<std::mutex> lock(g_playbackLogMutex);
        g_playbackLog << text;
    }
}

// A FIFO or a device named as the item's file would hold the window's thread in open() for
// good, and the media player decodes a picture whole: such an item ends at once with nothing
// shown, and the log says why, naming the file, once while it stays so.
TEST_F(VideoWindowTest, FilesThatWouldHoldTheWindowOrFillItsMemoryEndAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("clip.webm"));
    // Mode 0600 gives owner read and write. Nothing ever writes to this FIFO, so a plain open for
    // reading would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = folder.filePath(QStringLiteral("zero.avi"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // 8200 x 8200 pixels, just beyond the bound, in a file of a few kilobytes.
    const QString picture = folder.filePath(QStringLiteral("poster.png"));
    {
        // Format_Mono stores one bit per pixel, and fill(0) makes every pixel alike.
        QImage mono(8200, 8200, QImage::Format_Mono);
        mono.fill(0);
        ASSERT_TRUE(mono.save(picture, "PNG"));
    }
    const struct
    {
        QString path;
        const char* logged;
    } cases[] = {{fifo, "FIFO"}, {device, "device"}, {picture, "8200 x 8200"}};
    // The test's handler is installed for the loop and the previous one is put back after it.
    const QtMessageHandler previous = qInstallMessageHandler(keepPlaybackLines);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.logged);
        g_playbackLog.clear();
        std::uint64_t presented = 0;
        int doneMessages = 0;
        withVideoWindow(row.path, [&](CVideoWnd* window) {
            // Playing the same item twice shows that both plays end at once while the reason is
            // logged only the first time.
            for (int play = 0; play < 2; ++play) {
                window->PlayItem();
                if (pumpUntil(isItemDone, std::chrono::seconds(10)))
                    ++doneMessages;
            }
            presented = window->presentedFrames();
        });
        EXPECT_EQ(doneMessages, 2);
        EXPECT_EQ(presented, 0u);
        std::lock_guard<std::mutex> lock(g_playbackLogMutex);
        // The worker has been joined by now, so the log is complete when counted.
        ASSERT_EQ(g_playbackLog.size(), 1) << "said once, not at every play";
        EXPECT_TRUE(g_playbackLog.front().contains(row.path)) << g_playbackLog.front().toStdString();
        EXPECT_TRUE(g_playbackLog.front().contains(QLatin1String(row.logged)))
            << g_playbackLog.front().toStdString();
    }
    qInstallMessageHandler(previous);
}

// The end notice is tried again every 50 ms while the caller's queue refuses it, on this
// thread's timer, and given up once the caller's thread is gone.
TEST_F(VideoWindowTest, RefusedEndNoticeIsRetriedUntilTakenOrTheThreadIsGone)
{
    using Outcome = PlaybackPlatform::PostOutcome;
    const struct
    {
        std::vector<Outcome> script;
        int attempts;
        std::size_t posted;
    } rows[] = {{{Outcome::Refused, Outcome::Refused}, 3, 1}, {{Outcome::ThreadGone}, 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attempts);
        int attempts = 0;
        std::size_t posted = 0;
        HWND handle = 0;
        std::uintptr_t postedWParam = 0;
        runOnWorker([&] {
            // The platform object lives on the worker for the whole body, so the window's retries
            // are counted by it.
            HeadlessPlatform platform; // records the notices instead of delivering them
            platform.scriptPostOutcomes(row.script);
            std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
            std::unique_ptr<CVideoWnd> window = CVideoWnd::create(host->handle(), QRect(0, 0, 32, 24));
            ASSERT_TRUE(window);
            handle = window->GetSafeHwnd();
            window->SetTextBlock(videoItem(file("movie.SWF")).textBlock); // ends at once
            window->SetThreadId(77);
            window->PlayItem();
            pumpUntilTrue([&] { return platform.postAttempts() >= row.attempts; });
            // No attempt follows the last one.
            pumpUntilTrue([] { return false; }, std::chrono::milliseconds(200));
            attempts = platform.postAttempts();
            posted = platform.posts().size();
            if (!platform.posts().empty())
                postedWParam = platform.posts().front().wParam;
        });
        EXPECT_EQ(attempts, row.attempts);
        EXPECT_EQ(posted, row.posted);
        if (row.posted == 1) {
            EXPECT_EQ(postedWParam, std::uintptr_t(handle));
        }
    }
}

TEST_F(VideoWindowTest, OnlyGraphMediaTakeAVolume)
{
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
        std::unique_ptr<VideoSurfaceWindow> surface =
            VideoSurfaceWindow::create(host->handle(), QRect(0, 0, 32, 24), {});
        ASSERT_TRUE(surface);
        const struct
        {
            const char* file;
            long volumeAfter;
        } rows[] = {{"vp8-sound.webm", -2000}, {"still.png", 0}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.file);
            // A new player for each file. SetOwner comes before Load, and the volume is set after
            // loading and then read back from the graph.
            CVideoPlayer player;
            player.SetOwner(*surface);
            ASSERT_TRUE(player.Load(file(row.file)));
            player.SetVolume(-2000);
            // The webm with sound takes the -2000; the still picture's graph volume stays 0.
            EXPECT_EQ(player.graph().GetAudioVolume(), row.volumeAfter);
        }
    });
}

TEST_F(VideoWindowTest, ClickIsPostedToTheParentInItsCoordinates)
{
    WParam x = 0;
    LParam y = 0;
    bool clicked = false;
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host =
            WindowHost::create(QSize(200, 120), [&](const Message& message) -> LResult {
                if (message.message == WM_PLAYWNDCLICK) {
                    clicked = true;
                    x = message.wParam;
                    y = message.lParam;
                }
                return 0;
            });
        CControlObject control;
        control.CreateOneControl(host->handle(), currentThreadId(),
                                 videoItem(file("vp8-sound.webm"), {100, 50, 150, 90}));
        // lParam packs y in the high 16 bits and x in the low 16, here x 10 and y 20. The parent
        // must get x = 100 + 10 = 110 and y = 50 + 20 = 70, offset by the control's top-left
        // corner.
        postMessage(control.GetSafeHwnd(), WM_LBUTTONDOWN, 0, LParam((20 << 16) | 10));
        pumpUntilTrue([&] { return clicked; });
    });
    ASSERT_TRUE(clicked);
    EXPECT_EQ(x, 110u);
    EXPECT_EQ(y, 70);
}

// Two cameras and a TV card with a simulated tuner, all opening as test pictures.
class FakeCameras final : public DeviceProvider
{
public:
    // opened records each camera whose source is made. It is mutable because camera() is const and
    // its factory captures this.
    mutable std::vector<QString> opened;
    std::shared_ptr<SimulatedDeviceState> tv = std::make_shared<SimulatedDeviceState>();
    bool available() const override { return true; }
    std::vector<Device> devices(DeviceCategory category) const override
    {
        // Audio input lists one microphone; any other category gets the two cameras and the TV
        // card, in that order.
        if (category == DeviceCategory::AudioInput)
            return {Device{
                CDSDevice(CDSDevice::kAudioInput, QStringLiteral("Mic"), QStringLiteral("hw:0")), {}, {}}};
        Device card = camera("TV Card");
        // The shared state is copied into the lambda by value, so each simulated device keeps it
        // alive. Tests set stations on it and read back frequency and standard.
        std::shared_ptr<SimulatedDeviceState> state = tv;
        card.openNode = [state] { return std::make_unique<SimulatedCaptureDevice>(state); };
        return {camera("Cam A"), camera("Cam B"), card};
    }

private:
    Device camera(const char* name) const
    {
        const QString friendly = QString::fromLatin1(name);
        return Device{CDSDevice(CDSDevice::kOther, friendly, friendly),
                      [this, friendly] {
                          opened.push_back(friendly);
                          GstElementPtr source = GstSupport::makeElement("videotestsrc");
                          // With is-live set, videotestsrc produces frames in step with the clock,
                          // as a real camera does.
                          g_object_set(source.get(), "is-live", TRUE, nullptr);
                          return source;
                      },
                      {}};
    }
};

class CapturePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets new fake devices and a temporary option folder. TearDown clears both so
        // later tests see neither.
        m_cameras = std::make_shared<FakeCameras>();
        UnaidedDS::setProvider(m_cameras);
        ASSERT_TRUE(m_options.isValid());
        OptionStore::setFolder(m_options.path()); // the tuner keeps its fine tuning there
    }
    void TearDown() override
    {
        UnaidedDS::setProvider(nullptr);
        OptionStore::setFolder(QString());
    }
    std::shared_ptr<FakeCameras> m_cameras;
    QTemporaryDir m_options;
};

TEST_F(CapturePreviewTest, PreviewShowsTheChosenDeviceInItsWindow)
{
    int created = -1;
    QStringList videoNames;
    QStringList audioNames;
    bool framesShown = false;
    Handle shownAfterStop = 1;
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
        std::atomic<int> repaints{0};
        host->setRepaintListener([&repaints] { ++repaints; });
        CControlObject control;
        WINDOWATTRIBUTE record{};
        record.nKind = PlayerKind::Capture;
        record.rcWindow = RECT{0, 0, 32, 24};
        created = control.CreateOneControl(host->handle(), currentThreadId(), record);
        videoNames = control.FillVideoDevices();
        audioNames = control.FillAudioDevices();
        // With these arguments, Cam B is the only device opened, as checked below.
        control.PreviewTV(-1, 1);
        // The picture is live: wait until a few frames have been shown in the window.
        framesShown = pumpUntilTrue([&] { return repaints.load() > 5; });
        control.Stop();
        // Point (5,5) is inside the 32 x 24 preview, so no window there means Stop hid it.
        shownAfterStop = host->windowAt(QPoint(5, 5));
    });
    EXPECT_EQ(created, 0) << "creating the preview never reports success";
    EXPECT_EQ(videoNames,
              (QStringList{QStringLiteral("Cam A"), QStringLiteral("Cam B"), QStringLiteral("TV Card")}));
    EXPECT_EQ(audioNames, QStringList{QStringLiteral("Mic")});
    EXPECT_TRUE(framesShown);
    EXPECT_EQ(m_cameras->opened, std::vector<QString>{QStringLiteral("Cam B")});
    EXPECT_EQ(shownAfterStop, kNoHandle);
}

TEST_F(CapturePreviewTest, WithoutATunerTheTunerCallsSayThereIsNone)
{
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
        std::unique_ptr<TVCapFilter> preview = TVCapFilter::create(host->handle(), QRect(0, 0, 32, 24));
        ASSERT_TRUE(preview);
        preview->SetVideoDeviceIndex(1);
        // A negative index is ignored: the index stays 1, the second camera.
        preview->SetVideoDeviceIndex(-1);
        EXPECT_EQ(preview->videoDeviceIndex(), 1);
        // A camera has no tuner. Every tuner setter returns false, and the getters give -1, 0, the
        // unknown format and input type 1.
        ASSERT_TRUE(preview->BuildGraph()); // a camera: no tuner
        EXPECT_FALSE(preview->HasTuner());
        EXPECT_FALSE(preview->SetCountry(86));
        EXPECT_FALSE(preview->SetChannel(12));
        EXPECT_FALSE(preview->SetInputType(0));
        EXPECT_EQ(preview->GetCountry(), -1);
        EXPECT_EQ(preview->GetChannel(), 0);
        EXPECT_EQ(preview->GetTVFormat(), TVCapFilter::kUnknownFormat);
        EXPECT_EQ(preview->GetInputType(), 1);
        EXPECT_FALSE(preview->AutoScan());
        EXPECT_FALSE(preview->ShowTunerPropertyPage());

        // There are only three devices, so index 7 opens nothing. The build still succeeds but
        // finds no tuner, which is why Cam B stays the only device opened.
        preview->SetVideoDeviceIndex(7); // no such device: a preview that shows nothing
        EXPECT_TRUE(preview->BuildGraph());
        EXPECT_FALSE(preview->FindTuner());
    });
    EXPECT_EQ(m_cameras->opened, std::vector<QString>{QStringLiteral("Cam B")});
}

// The preview of the TV card, built and tuned on the worker; `test` runs with it.
void withTvPreview(const std::function<void(TVCapFilter&)>& test)
{
    runOnWorker([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(64, 40));
        std::unique_ptr<TVCapFilter> preview = TVCapFilter::create(host->handle(), QRect(0, 0, 32, 24));
        ASSERT_TRUE(preview);
        // Index 2 is the TV card, third in the device list. The test body runs only if it has a
        // tuner.
        preview->SetVideoDeviceIndex(2);
        ASSERT_TRUE(preview->BuildGraph());
        ASSERT_TRUE(preview->HasTuner());
        test(*preview);
    });
}

TEST_F(CapturePreviewTest, TunesTheCardsTunerByCountryChannelAndInputType)
{
    SimulatedDeviceState& tv = *m_cameras->tv;
    tv.stations = {{168250000, 50000}}; // channel 6 in China
    withTvPreview([&](TVCapFilter& preview) {
        EXPECT_TRUE(preview.SetCountry(86));
        EXPECT_EQ(preview.GetCountry(), 86);
        // Choosing a country sets its standard on the card. An unknown country is refused and
        // leaves the previous one set.
        EXPECT_EQ(tv.standard, V4L2_STD_PAL_DK) << "the country's standard";
        EXPECT_EQ(preview.GetTVFormat(), TVCapFilter::kPal);
        EXPECT_FALSE(preview.SetCountry(999)) << "no channels known for it";
        EXPECT_EQ(preview.GetCountry(), 86);

        EXPECT_TRUE(preview.SetChannel(6)) << "a station is there";
        EXPECT_EQ(tv.frequencyHz, 168250000u);
        EXPECT_FALSE(preview.SetChannel(99)) << "no such channel: the signal of channel 6 does not count";
        EXPECT_EQ(preview.GetChannel(), 6);
        EXPECT_EQ(tv.frequencyHz, 168250000u);
        // Channel 7 has no station, so SetChannel reports false. Yet the channel is stored and the
        // tuner moves to 176250000 Hz, 8 MHz above channel 6.
        EXPECT_FALSE(preview.SetChannel(7)) << "no signal";
        EXPECT_EQ(preview.GetChannel(), 7) << "but the channel is set";
        EXPECT_EQ(tv.frequencyHz, 176250000u);

        EXPECT_EQ(preview.GetInputType(), 1);
        EXPECT_TRUE(preview.SetInputType(0));
        EXPECT_EQ(preview.GetInputType(), 0);
        EXPECT_FALSE(preview.SetInputType(3));
        EXPECT_EQ(preview.GetInputType(), 0);
        tv.inputKnown = false;
        // With the card's input unknown the call fails, and the input type then reads 1.
        EXPECT_FALSE(preview.SetInputType(1)) << "the input in use is unknown";
        EXPECT_EQ(preview.GetInputType(), 1);
    });
}

TEST_F(CapturePreviewTest, TvFormatsFollowTheThreeMasks)
{
    withTvPreview([&](TVCapFilter& preview) {
        const struct
        {
            std::uint32_t analog;
            int format;
        } codes[] = {{0x10, 1},     {0x1, 0},   {0x40000, 2}, {0, 3},
                     {0x100000, 1}, {0x800, 1}, {0x8, 0},     {0x80000, 2}};
        for (const auto& row : codes) {
            SCOPED_TRACE(row.analog);
            EXPECT_EQ(preview.classifyTvFormat(row.analog), row.format);
        }
        const struct
        {
            std::uint64_t standard;
            int format;
        } standards[] = {{V4L2_STD_PAL_B, 1}, {V4L2_STD_NTSC_M, 0}, {V4L2_STD_SECAM_L, 2}, {0, 3}};
        for (const auto& row : standards) {
            SCOPED_TRACE(row.standard);
            // The standard is written straight into the simulated card, so GetTVFormat reads it
            // from the card on each call.
            m_cameras->tv->standard = row.standard;
            EXPECT_EQ(preview.GetTVFormat(), row.format);
        }
        // A country's standard, set on the card, classifies as that country's family.
        const struct
        {
            long country;
            int format;
        } countries[] = {{82, TVCapFilter::kNtsc}, {81, TVCapFilter::kNtsc},   {55, TVCapFilter::kPal},
                         {54, TVCapFilter::kPal},  {598, TVCapFilter::kPal},   {44, TVCapFilter::kPal},
                         {7, TVCapFilter::kSecam}, {221, TVCapFilter::kSecam}, {98, TVCapFilter::kSecam}};
        for (const auto& row : countries) {
            SCOPED_TRACE(row.country);
            ASSERT_TRUE(preview.SetCountry(row.country));
            EXPECT_EQ(preview.GetTVFormat(), row.format);
        }
    });
}

TEST_F(CapturePreviewTest, AutoScanFindsTheStationsAndKeepsTheirFineTuning)
{
    SimulatedDeviceState& tv = *m_cameras->tv;
    // Channel 3 sends a quarter megahertz above its carrier, channel 10 on it.
    tv.stations = {{61500000, 20000}, {193250000, 60000}};
    withTvPreview([&](TVCapFilter& preview) {
        ASSERT_TRUE(preview.SetCountry(1));
        std::vector<long> found;
        // The scan finds channels 3 and 10. Channel 3 then tunes to 61500000 Hz, its 61250000 Hz
        // carrier plus the stored quarter megahertz of fine tuning.
        EXPECT_TRUE(preview.AutoScan(&found));
        EXPECT_EQ(found, (std::vector<long>{3, 10}));
        EXPECT_TRUE(preview.SetChannel(3)) << "tuned with the fine tuning found";
        EXPECT_EQ(tv.frequencyHz, 61500000u);
        // A new preview finds the tuner again with what the search stored.
        ASSERT_TRUE(preview.BuildGraph());
        ASSERT_TRUE(preview.SetCountry(1));
        EXPECT_TRUE(preview.SetChannel(3));
        EXPECT_EQ(tv.frequencyHz, 61500000u);
    });
}

TEST_F(CapturePreviewTest, AutoScanKeepsNothingWhenTheLastChannelCannotBeTuned)
{
    SimulatedDeviceState& tv = *m_cameras->tv;
    tv.stations = {{61500000, 20000}};
    tv.highHz = 500000000; // channel 69 lies above the tuner's range
    withTvPreview([&](TVCapFilter& preview) {
        ASSERT_TRUE(preview.SetCountry(1));
        std::vector<long> found;
        // The scan reports failure yet still lists channel 3. Its fine tuning is not kept, so
        // channel 3 tunes to the bare 61250000 Hz carrier, a quarter megahertz below the station.
        EXPECT_FALSE(preview.AutoScan(&found));
        EXPECT_EQ(found, std::vector<long>{3});
        EXPECT_FALSE(preview.SetChannel(3)) << "the carrier alone has no signal";
        EXPECT_EQ(tv.frequencyHz, 61250000u);
    });
}

TEST_F(CapturePreviewTest, TunerPropertyPageShowsTheCardsControls)
{
    std::vector<QString> shown;
    // The presenter records the name of each control the card offers; the list must match the
    // simulated card's controls.
    UnaidedDS::setPropertyPagePresenter([&shown](CaptureDeviceNode& device) {
        for (const DeviceControl& control : device.controls())
            shown.push_back(control.name);
    });
    withTvPreview([&](TVCapFilter& preview) { EXPECT_TRUE(preview.ShowTunerPropertyPage()); });
    UnaidedDS::setPropertyPagePresenter(nullptr);
    EXPECT_EQ(shown.size(), m_cameras->tv->controls.size());
    // With the presenter cleared, the page cannot be shown.
    withTvPreview(
        [&](TVCapFilter& preview) { EXPECT_FALSE(preview.ShowTunerPropertyPage()) << "no user interface"; });
}

TEST(CaptureProbes, LegacyDialogsAndAnalogueDecoderComeFromTheDevice)
{
    auto state = std::make_shared<SimulatedDeviceState>();
    // With only the second feature flag set, the device reports an analogue decoder; with only the
    // third, it reports legacy capture dialogs. A null device gives false for both.
    state->features = DeviceFeatures{false, true, false, false};
    SimulatedCaptureDevice decoder(state);
    EXPECT_TRUE(TVCapFilter::HasAnalogVideoDecoder(&decoder));
    EXPECT_FALSE(TVCapFilter::HasVfwCaptureDialogs(&decoder));
    state->features = DeviceFeatures{false, false, true, false};
    EXPECT_FALSE(TVCapFilter::HasAnalogVideoDecoder(&decoder));
    EXPECT_TRUE(TVCapFilter::HasVfwCaptureDialogs(&decoder));
    EXPECT_FALSE(TVCapFilter::HasAnalogVideoDecoder(nullptr));
    EXPECT_FALSE(TVCapFilter::HasVfwCaptureDialogs(nullptr));
}

TEST(ControlObjectMedia, MediaMembersWithoutTheirWindowDoNothing)
{
    // No control was created, so the device lists are empty, the media calls return without effect
    // and there is no window handle.
    CControlObject control;
    EXPECT_TRUE(control.FillAudioDevices().isEmpty());
    EXPECT_TRUE(control.FillVideoDevices().isEmpty());
    control.PreviewTV(0, 0);
    control.SetVolume(-2000);
    control.SetTVAttribute(TVATTRIBUTE{86, 5, 0});
    EXPECT_EQ(control.GetSafeHwnd(), 0u);
}

} // namespace
