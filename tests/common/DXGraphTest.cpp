// The file player on real media files made for the test: playing to the end with its
// notification, refused files, seeking, and the volume and balance scales.
#include "DXGraph.h"
#include "MediaFixtures.h"

#include "MessageTarget.h"
#include "ThreadMessages.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// Any message id works here. The notify window counts only messages that carry this one.
constexpr MessageId kNotify = 2024;

// A window on this thread that counts the player's notifications.
class NotifyWindow
{
public:
    NotifyWindow()
    {
        // The target runs on this thread when dispatchMessage delivers a message. It records the
        // count and the last lParam for the test to read.
        m_handle = registerTarget(std::make_shared<FunctionTarget>([this](const Message& message) -> LResult {
            if (message.message == kNotify) {
                ++m_notified;
                m_lastData = message.lParam;
            }
            return 0;
        }));
    }
    // Unregistering stops messages from reaching a target whose owner is gone.
    ~NotifyWindow() { unregisterTarget(m_handle); }

    Handle handle() const { return m_handle; }
    LParam lastData() const { return m_lastData; }

    // Runs this thread's messages until a notification came; false after the deadline.
    bool waitForNotification(std::chrono::milliseconds deadline = std::chrono::seconds(30))
    {
        // A fixed end time means every wait in the loop uses only the time left, not a fresh full
        // deadline.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (m_notified == 0) {
            const auto left = std::chrono::duration_cast<Timeout>(end - std::chrono::steady_clock::now());
            Message message;
            // Gives up once the time is spent, or when getMessage returns anything but a message.
            if (left <= Timeout(0) || getMessage(message, left) != GetResult::Message)
                return false;
            dispatchMessage(message);
        }
        // Clearing the count means the next wait needs a new notification. Several notifications
        // before one wait count as one.
        m_notified = 0;
        return true;
    }

private:
    Handle m_handle = kNoHandle;
    int m_notified = 0;
    LParam m_lastData = 0;
};

class DXGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(MediaFixtures::sharedFolder().isEmpty()) << "the test media could not be made";
    }
    static QString file(const char* name) { return MediaFixtures::sharedFile(name); }
};

struct PlayCase
{
    const char* file;
    // Expected clip length, checked against GetDuration to within a tenth of a second.
    double seconds;
};

class DXGraphPlayTest : public DXGraphTest, public ::testing::WithParamInterface<PlayCase>
{
};

TEST_P(DXGraphPlayTest, PlaysToTheEndAndNotifiesWithScaledFrames)
{
    NotifyWindow window;
    CDXGraph graph;
    ASSERT_TRUE(graph.Create());
    // The 7 comes back as the notification's lParam, which is checked after the end.
    ASSERT_TRUE(graph.SetNotifyWindow(window.handle(), kNotify, 7));
    std::atomic<int> frames{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    graph.SetFrameReceiver([&](const QImage& frame) {
        width = frame.width();
        height = frame.height();
        ++frames;
    });
    // Frames are scaled to the rectangle's 32 by 24 size. Its offset of 5,5 does not change the
    // frame size.
    ASSERT_TRUE(graph.SetDisplayWindow(window.handle(), QRect(5, 5, 32, 24)));
    ASSERT_TRUE(graph.RenderFile(file(GetParam().file)));
    double duration = 0;
    ASSERT_TRUE(graph.GetDuration(&duration));
    EXPECT_NEAR(duration, GetParam().seconds, 0.1);

    ASSERT_TRUE(graph.Run());
    EXPECT_TRUE(graph.IsRunning());
    ASSERT_TRUE(window.waitForNotification()) << "no end of stream";
    EXPECT_EQ(window.lastData(), 7);
    // The first HandleEvent takes the single end-of-stream event. The second finds the queue
    // empty.
    EXPECT_TRUE(graph.HandleEvent());
    EXPECT_FALSE(graph.HandleEvent()) << "one end, one event";
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(width.load(), 32);
    EXPECT_EQ(height.load(), 24);
}

// Each file runs the same test. The expected seconds are the lengths of the prepared clips.
INSTANTIATE_TEST_SUITE_P(Clips, DXGraphPlayTest,
                         ::testing::Values(PlayCase{"vp8-sound.webm", 1.0}, PlayCase{"vp8.webm", 2.0},
                                           PlayCase{"theora-sound.ogg", 1.0}, PlayCase{"theora.ogg", 1.0}));

// A still picture is one frame; hidden video plays to its end without handing out frames.
TEST_F(DXGraphTest, FramesHandedOutUntilTheEnd)
{
    const struct
    {
        const char* file;
        bool hidden;
        int frames;
    } rows[] = {{"still.png", false, 1}, {"theora.ogg", true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        NotifyWindow window;
        CDXGraph graph;
        ASSERT_TRUE(graph.Create());
        graph.SetNotifyWindow(window.handle(), kNotify);
        std::atomic<int> frames{0};
        graph.SetFrameReceiver([&](const QImage&) { ++frames; });
        if (row.hidden) {
            ASSERT_TRUE(graph.SetAutoShow(false));
            // Auto-show is off and there is no owner window, so the video stays hidden once
            // running.
            ASSERT_TRUE(graph.SetDisplayWindow(kNoHandle, QRect(0, 0, 16, 16))); // no owner: hidden
        }
        ASSERT_TRUE(graph.RenderFile(file(row.file)));
        ASSERT_TRUE(graph.Run());
        EXPECT_EQ(graph.IsVideoVisible(), !row.hidden);
        ASSERT_TRUE(window.waitForNotification());
        EXPECT_TRUE(graph.HandleEvent());
        EXPECT_EQ(frames.load(), row.frames);
    }
}

TEST_F(DXGraphTest, RefusesFilesItCannotPlayAndQueuesNoEvent)
{
    const QString missing = file("absent.webm");
    const QString folder = MediaFixtures::sharedFolder();
    // A missing file, a broken file, a file type the player refuses and a folder must each fail
    // without posting an event.
    for (const QString& path : {missing, file("broken.webm"), file("movie.SWF"), folder}) {
        SCOPED_TRACE(path.toStdString());
        CDXGraph graph;
        ASSERT_TRUE(graph.Create());
        EXPECT_FALSE(graph.RenderFile(path));
        // The name is kept even when the file is refused.
        EXPECT_EQ(graph.GetMediaFileName(), path);
        EXPECT_FALSE(graph.HandleEvent());
        EXPECT_TRUE(graph.IsStopped());
    }
}

TEST_F(DXGraphTest, StateRulesAndOperationsWithoutAPipeline)
{
    CDXGraph graph;
    EXPECT_FALSE(graph.Run());
    EXPECT_FALSE(graph.Stop());
    EXPECT_FALSE(graph.RenderFile(file("vp8.webm")));
    EXPECT_FALSE(graph.SetAudioVolume(-100));
    EXPECT_EQ(graph.GetAudioVolume(), 0);
    // With no pipeline, none of the three states is reported.
    EXPECT_FALSE(graph.IsRunning() || graph.IsPaused() || graph.IsStopped());
    double seconds = 0;
    EXPECT_FALSE(graph.GetCurrentPosition(&seconds));

    ASSERT_TRUE(graph.Create());
    GstElement* first = graph.GetGraph();
    // Create refuses while a pipeline exists and leaves the existing one in place.
    EXPECT_FALSE(graph.Create()) << "a second pipeline while one exists";
    EXPECT_EQ(graph.GetGraph(), first);
    EXPECT_TRUE(graph.Stop()) << "stopping a stopped pipeline succeeds";

    ASSERT_TRUE(graph.RenderFile(file("vp8.webm")));
    // A file that was rendered leaves the pipeline paused, not stopped.
    EXPECT_TRUE(graph.IsPaused());
    ASSERT_TRUE(graph.Run());
    EXPECT_TRUE(graph.Run()) << "running a running pipeline succeeds";
    EXPECT_TRUE(graph.Pause());
    EXPECT_TRUE(graph.IsPaused());
    EXPECT_TRUE(graph.Stop());
    EXPECT_TRUE(graph.IsStopped());
    const QByteArray display = qgetenv("DISPLAY");
    // With DISPLAY unset, full screen has no screen to use. Leaving full screen still succeeds.
    qunsetenv("DISPLAY");
    EXPECT_FALSE(graph.SetFullScreen(true)) << "no desktop to fill";
    EXPECT_FALSE(graph.GetFullScreen());
    EXPECT_TRUE(graph.SetFullScreen(false));
    // DISPLAY is put back only if it had a value. If it was unset or empty before, it stays unset.
    if (!display.isEmpty())
        qputenv("DISPLAY", display);

    // Release returns 0 and clears the pipeline, so Create can build a new one.
    EXPECT_EQ(graph.Release(), 0);
    EXPECT_EQ(graph.GetGraph(), nullptr);
    EXPECT_TRUE(graph.Create()) << "a new pipeline after release";
}

TEST_F(DXGraphTest, SeeksToKeyFramesAndKeepsTheStopPosition)
{
    CDXGraph graph;
    ASSERT_TRUE(graph.Create());
    ASSERT_TRUE(graph.RenderFile(file("vp8.webm"))); // 2 s, key frames at most a sixth of a second apart
    // The key frame at or before the time asked for, not far before it.
    for (const double target : {1.5, 1.0, 0.0}) {
        SCOPED_TRACE(target);
        double seconds = -1;
        ASSERT_TRUE(graph.SetCurrentPosition(target));
        ASSERT_TRUE(graph.GetCurrentPosition(&seconds));
        EXPECT_LE(seconds, target + 0.001);
        EXPECT_GT(seconds, target - 0.5);
    }

    double seconds = -1;
    ASSERT_TRUE(graph.GetStopPosition(&seconds));
    // Until a stop position is set, the stop position is the clip's end, about 2 seconds.
    EXPECT_NEAR(seconds, 2.0, 0.1) << "without a stop position, the end";
    ASSERT_TRUE(graph.SetStartStopPositions(0.0, 1.5));
    ASSERT_TRUE(graph.GetStopPosition(&seconds));
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    // The stop position set earlier is unchanged by this refused call.
    EXPECT_FALSE(graph.SetStartStopPositions(1.0, 0.5)) << "a stop before the start";
    // A rate of zero is refused, and doubling the speed is accepted.
    EXPECT_FALSE(graph.SetPlaybackRate(0.0));
    EXPECT_TRUE(graph.SetPlaybackRate(2.0));
}

TEST(DXGraphScales, TimeVolumeAndBalanceConversions)
{
    // Media time counts 100-nanosecond units: 2.5 s is 25,000,000. 0.00000019 s is 1.9 units,
    // which becomes 1.
    EXPECT_EQ(CDXGraph::secondsToMediaTime(2.5), 25000000);
    EXPECT_EQ(CDXGraph::secondsToMediaTime(0.00000019), 1) << "truncated, not rounded";

    // Hundredths of a decibel against amplitude: 20 dB is a factor of ten.
    const struct
    {
        long volume;
        double amplitude;
    } volumes[] = {{0, 1.0}, {-2000, 0.1}, {-4000, 0.01}, {-600, 0.501187}, {-10000, 0.0}, {-12000, 0.0}};
    for (const auto& row : volumes) {
        SCOPED_TRACE(row.volume);
        EXPECT_NEAR(CDXGraph::volumeToAmplitude(row.volume), row.amplitude, 1e-6);
    }
    // The inverse gives -2000 for 0.1. Silence maps to the floor of -10000, and amplitudes above 1
    // are held at 0.
    EXPECT_EQ(CDXGraph::amplitudeToVolume(0.1), -2000);
    EXPECT_EQ(CDXGraph::amplitudeToVolume(0.0), -10000);
    EXPECT_EQ(CDXGraph::amplitudeToVolume(2.0), 0);

    // A positive balance lowers the left side, by as many hundredths of a decibel.
    EXPECT_DOUBLE_EQ(CDXGraph::balanceToPanorama(0), 0.0);
    // 2000 hundredths of a decibel leaves the quieter side at a tenth, so the panorama is 1 - 0.1
    // = 0.9.
    EXPECT_NEAR(CDXGraph::balanceToPanorama(2000), 0.9, 1e-9);
    EXPECT_NEAR(CDXGraph::balanceToPanorama(-2000), -0.9, 1e-9);
    // At 10000 the quieter side is silent, as with volume -10000, so the panorama is exactly 1
    // rather than 0.99999.
    EXPECT_DOUBLE_EQ(CDXGraph::balanceToPanorama(10000), 1.0);
}

TEST_F(DXGraphTest, VolumeAndBalanceReachThePipelineWithinTheirRanges)
{
    CDXGraph graph;
    ASSERT_TRUE(graph.Create());
    ASSERT_TRUE(graph.RenderFile(file("vp8-sound.webm")));
    EXPECT_EQ(graph.GetAudioVolume(), 0) << "full volume at first";
    ASSERT_TRUE(graph.SetAudioVolume(-2000));
    EXPECT_EQ(graph.GetAudioVolume(), -2000);
    ASSERT_TRUE(graph.SetAudioVolume(-10000));
    EXPECT_EQ(graph.GetAudioVolume(), -10000);
    // Accepted volumes run from -10000 to 0. One step past either end is refused.
    EXPECT_FALSE(graph.SetAudioVolume(1));
    EXPECT_FALSE(graph.SetAudioVolume(-10001));
    EXPECT_EQ(graph.GetAudioVolume(), -10000) << "a refused value changes nothing";

    ASSERT_TRUE(graph.SetAudioBalance(-3000));
    EXPECT_EQ(graph.GetAudioBalance(), -3000);
    // Balance above 10000 is refused, and the earlier -3000 stays.
    EXPECT_FALSE(graph.SetAudioBalance(10001));
    EXPECT_EQ(graph.GetAudioBalance(), -3000);
}

TEST_F(DXGraphTest, DrainingEventsStopsThePipelineAtTheEnd)
{
    NotifyWindow window;
    CDXGraph graph;
    ASSERT_TRUE(graph.Create());
    graph.SetNotifyWindow(window.handle(), kNotify);
    ASSERT_TRUE(graph.RenderFile(file("theora.ogg")));
    ASSERT_TRUE(graph.Run());
    ASSERT_TRUE(window.waitForNotification());
    // Handling the queued end-of-stream event stops the pipeline and leaves the queue empty.
    graph.DrainEvents();
    EXPECT_TRUE(graph.IsStopped());
    EXPECT_FALSE(graph.HandleEvent()) << "drained";
}

TEST(GetFileExtension, LowerCasedTextAfterTheLastDot)
{
    const struct
    {
        const char* path;
        const char* extension;
    } rows[] = {{"clip.SWF", "swf"}, {"/a.b/movie.swf.avi", "avi"}, {"NODOT", "nodot"}, {"end.", ""}};
    for (const auto& row : rows)
        EXPECT_EQ(GetFileExtension(QString::fromLatin1(row.path)), QString::fromLatin1(row.extension))
            << row.path;
}

} // namespace
