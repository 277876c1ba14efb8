// Full-screen video on a private X server: the video leaves its place in the owner for a
// window that covers the screen and shows the playing picture there, and comes back to
// its display rectangle when full screen ends.
#include "DXGraph.h"
#include "MediaFixtures.h"
#include "PrivateXServer.h"
#include "XcbConnection.h"

#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

const QSize kVideoScreen(320, 240);
const QRect kDisplay(8, 6, 32, 24);

// Where an X window lies and whether it is on the screen; an empty rectangle for a
// window that does not exist.
struct WindowPlace
{
    QRect rect;
    bool viewable = false;
};

WindowPlace placeOf(xcb_connection_t* c, std::uint32_t window)
{
    WindowPlace place;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (geometry)
        place.rect = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    place.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(geometry);
    std::free(attributes);
    return place;
}

bool near(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) < 48 && std::abs(qGreen(actual) - qGreen(expected)) < 48 &&
           std::abs(qBlue(actual) - qBlue(expected)) < 48;
}

class FullScreenVideo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!m_server.start(kVideoScreen, &why))
            GTEST_SKIP() << why.toStdString();
        m_oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_server.name());
        qputenv("LED_AUDIO_SINK", "fakesink");
        ASSERT_TRUE(m_dir.isValid());
        // Colour bars for ten seconds: time enough to look at both places.
        MediaFixtures::Clip bars;
        bars.frames = 300;
        bars.pattern = "smpte";
        m_clip = m_dir.filePath(QStringLiteral("bars.webm"));
        ASSERT_TRUE(MediaFixtures::writeClip(m_clip, bars));
        m_x = XcbConnection::open(m_server.name(), &why);
        ASSERT_TRUE(m_x.isOpen()) << why.toStdString();
    }
    void TearDown() override
    {
        if (!m_oldDisplay.isNull())
            qputenv("DISPLAY", m_oldDisplay);
    }

    // The frame size the owner's receiver saw last, waiting up to the deadline for `size`.
    bool receiverGets(const QSize& size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_lastSize == size; });
    }

    // Polls the screen until the colour bars show across it, or the deadline passes.
    bool barsCoverTheScreen()
    {
        // Three of the seven bars of the upper part, at their middles.
        const struct
        {
            int bar;
            QRgb colour;
        } probes[] = {{0, qRgb(255, 255, 255)}, {1, qRgb(255, 255, 0)}, {6, qRgb(0, 0, 255)}};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const QImage screen = m_server.grab(QRect(QPoint(0, 0), kVideoScreen));
            bool all = true;
            for (const auto& probe : probes) {
                const int x = (2 * probe.bar + 1) * kVideoScreen.width() / 14;
                all = all && near(screen.pixel(x, kVideoScreen.height() / 3), probe.colour);
            }
            if (all)
                return true;
        }
        return false;
    }

    PrivateXServer m_server;
    QByteArray m_oldDisplay;
    QTemporaryDir m_dir;
    QString m_clip;
    XcbConnection m_x;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QSize m_lastSize;
    int m_frames = 0;
};

TEST_F(FullScreenVideo, CoversTheScreenAndReturnsToItsRectangle)
{
    CDXGraph graph;
    ASSERT_TRUE(graph.Create());
    graph.SetFrameReceiver([this](const QImage& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastSize = frame.size();
        ++m_frames;
        m_arrived.notify_all();
    });
    ASSERT_TRUE(graph.SetDisplayWindow(Handle(1), kDisplay));
    ASSERT_TRUE(graph.RenderFile(m_clip));
    EXPECT_FALSE(graph.GetFullScreen());
    EXPECT_EQ(graph.fullScreenWindowId(), 0u);

    ASSERT_TRUE(graph.SetFullScreen(true));
    EXPECT_TRUE(graph.GetFullScreen());
    EXPECT_TRUE(graph.SetFullScreen(true)) << "asking again changes nothing";
    const std::uint32_t window = graph.fullScreenWindowId();
    ASSERT_NE(window, 0u);
    const WindowPlace full = placeOf(m_x.get(), window);
    EXPECT_EQ(full.rect, QRect(QPoint(0, 0), kVideoScreen)) << "the window covers the screen";
    EXPECT_TRUE(full.viewable);

    ASSERT_TRUE(graph.Run());
    EXPECT_TRUE(barsCoverTheScreen()) << "the playing picture fills the screen";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EXPECT_EQ(m_frames, 0) << "the owner's window gets no frame while the video is full screen";
    }

    ASSERT_TRUE(graph.SetFullScreen(false));
    EXPECT_FALSE(graph.GetFullScreen());
    EXPECT_EQ(graph.fullScreenWindowId(), 0u);
    EXPECT_TRUE(placeOf(m_x.get(), window).rect.isNull()) << "the full-screen window is gone";
    EXPECT_EQ(graph.GetDisplayRect(), kDisplay);
    EXPECT_TRUE(receiverGets(kDisplay.size())) << "frames come back at the display rectangle's size";
    EXPECT_TRUE(graph.IsRunning());
}

TEST_F(FullScreenVideo, ReleaseTakesTheFullScreenWindowAway)
{
    CDXGraph graph;
    EXPECT_FALSE(graph.SetFullScreen(true)) << "no video window";
    ASSERT_TRUE(graph.Create());
    ASSERT_TRUE(graph.SetFullScreen(true));
    const std::uint32_t window = graph.fullScreenWindowId();
    ASSERT_TRUE(placeOf(m_x.get(), window).viewable);
    graph.Release();
    EXPECT_FALSE(graph.GetFullScreen());
    EXPECT_TRUE(placeOf(m_x.get(), window).rect.isNull());
}

} // namespace
