#include "ChildWnd.h"

#include "HostedWindow.h"
#include "ItemResources.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "OptionStore.h"
#include "OutputPainter.h"
#include "ProgramData.h"
#include "RWRegistry.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "TestState.h"
#include "ViewFakes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until `done` holds or a generous deadline passes.
template <typename Condition> bool waitFor(Condition done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

class OutputWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        OptionStore::setFolder(m_dir.path());
        Prompter::install(&prompter);
        window.setView(&view);
        CChildWnd::Hooks hooks;
        hooks.setProgramStart = [this](std::int32_t start) { starts.push_back(start); };
        window.setHooks(hooks);
    }
    void TearDown() override
    {
        view.OnStop();
        Prompter::install(nullptr);
        OptionStore::setFolder(QString());
    }

    // One page of `page` with one window of `rect` (no items), the window selected.
    void pageWithWindow(const RECT& page, const RECT& rect)
    {
        CProgramData program;
        program.AddPage(0, page, 0x00FF00);
        program.AddWindow(0, KindFile, rect);
        view.loadProgram(program, 0x000000, 0x0000FF, true);
        view.SelectTreeItem(0, 0);
    }

    void mouse(QEvent::Type type, QPoint point)
    {
        QMouseEvent event(type, point, window.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    QTemporaryDir m_dir;
    ScriptedPrompter prompter;
    CChildWnd window;
    FakeFrame frame;
    CTaviscoView view{window, frame};
    std::vector<int> starts;
};

TEST_F(OutputWindowTest, StoredPlaceOutsideTheScreenBecomesTheDefaultCorner)
{
    int x = 1300, y = 50, w = 320, h = 160;
    CRWRegistry::SetWndRect(x, y, w, h);
    window.create();
    EXPECT_EQ(window.geometry(), QRect(100, 100, 320, 160));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OutputWindowTest, CycleEndTellsTheLibraryAndRestartsHalfASecondLater)
{
    window.resize(300, 200);
    pageWithWindow(RECT{0, 0, 200, 100}, RECT{0, 0, 50, 50});
    view.OnPlay();
    starts.clear();

    ASSERT_EQ(postMessage(window.hostHandle(), WM_PLAYCYCLEDONE, 0, 0), PostResult::Posted);
    ASSERT_TRUE(waitFor([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, std::vector<int>{0});
    EXPECT_TRUE(window.isTimerActive(CChildWnd::TimerProgramStart));
    ASSERT_TRUE(waitFor([&] { return starts.size() == 2; }));
    EXPECT_EQ(starts, (std::vector<int>{0, 1}));

    // Stopped before the half second is over: the program is not announced again, and a
    // cycle that ends after the stop is ignored.
    window.onPlayCycleDone();
    EXPECT_TRUE(window.isTimerActive(CChildWnd::TimerProgramStart));
    view.OnStop();
    EXPECT_FALSE(window.isTimerActive(CChildWnd::TimerProgramStart));
    starts.clear();
    window.onPlayCycleDone();
    window.onProgramStartTimer();
    EXPECT_TRUE(starts.empty());
}

TEST_F(OutputWindowTest, DraggingAPlayWindowStopsAtThePageOrTheWindowEdge)
{
    window.resize(400, 300);
    struct Case
    {
        bool fromPlayWindow;
        RECT expected;
    } cases[] = {
        {true, RECT{150, 50, 200, 100}},   // started on the playback window: page 0,0..200,100
        {false, RECT{350, 250, 400, 300}}, // started on the background: the whole window
    };
    for (const Case& c : cases) {
        pageWithWindow(RECT{0, 0, 200, 100}, RECT{10, 10, 60, 60});
        ASSERT_EQ(window.trackerRect(), (RECT{10, 10, 60, 60}));
        window.trackPress(QPoint(30, 30), c.fromPlayWindow);
        ASSERT_TRUE(window.tracker().IsTracking());
        mouse(QEvent::MouseMove, QPoint(250, 200));
        mouse(QEvent::MouseButtonRelease, QPoint(900, 900));
        EXPECT_FALSE(window.tracker().IsTracking());
        EXPECT_EQ(window.trackerRect(), c.expected);
        PLAYWINDOWINFO moved;
        view.program().GetWindow(moved, 0, 0);
        EXPECT_EQ(moved.rcWindow, c.expected) << "the model follows the tracker";
    }
}

TEST_F(OutputWindowTest, ResizingAWindowWithTheTrackerUpdatesTheModel)
{
    window.resize(400, 300);
    pageWithWindow(RECT{0, 0, 200, 100}, RECT{10, 10, 60, 60});
    mouse(QEvent::MouseButtonPress, QPoint(58, 58)); // bottom-right handle
    ASSERT_TRUE(window.isTracking());
    mouse(QEvent::MouseMove, QPoint(98, 78));
    mouse(QEvent::MouseButtonRelease, QPoint(98, 78));
    PLAYWINDOWINFO moved;
    view.program().GetWindow(moved, 0, 0);
    EXPECT_EQ(moved.rcWindow, (RECT{10, 10, 100, 80}));

    // With tracking off (a locked window) a press changes nothing.
    window.EnableTracking(false);
    mouse(QEvent::MouseButtonPress, QPoint(98, 78));
    EXPECT_FALSE(window.tracker().IsTracking());
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10));
    view.program().GetWindow(moved, 0, 0);
    EXPECT_EQ(moved.rcWindow, (RECT{10, 10, 100, 80}));
}

TEST_F(OutputWindowTest, SizingOrMovingTheWindowShowsThePlayWindowCutAndNeverChangesIt)
{
    window.show();
    window.resize(300, 200);
    pageWithWindow(RECT{0, 0, 300, 200}, RECT{100, 10, 150, 60});
    const struct
    {
        QSize size;
        RECT shown;
    } cases[] = {
        {QSize(120, 40), RECT{100, 10, 120, 40}}, // cut on the right and below
        {QSize(60, 40), RECT{60, 10, 60, 40}},    // outside: cut to nothing at the right edge
        {QSize(300, 200), RECT{100, 10, 150, 60}},
    };
    for (const auto& c : cases) {
        window.resize(c.size);
        window.move(window.pos() + QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.trackerRect(), c.shown) << c.size.width();
        PLAYWINDOWINFO kept;
        view.program().GetWindow(kept, 0, 0);
        EXPECT_EQ(kept.rcWindow, (RECT{100, 10, 150, 60})) << c.size.width();
    }
}

TEST_F(OutputWindowTest, EnterDoesNotCloseAndClosingOnlyHides)
{
    window.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(window.isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
    bool asked = false;
    CChildWnd::Hooks hooks;
    hooks.closeRequested = [&] { asked = true; };
    window.setHooks(hooks);
    window.show();
    window.close();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window.isVisible()) << "the frame decides";
}

TEST_F(OutputWindowTest, PagesPlaybackWindowsAndTrackerAreComposedInOrder)
{
    window.resize(300, 200);
    pageWithWindow(RECT{10, 10, 110, 110}, RECT{20, 20, 80, 80});
    // A playback window over part of the page.
    auto hosted = HostedWindow::create(window.hostHandle(), QRect(40, 40, 100, 100));
    ASSERT_TRUE(hosted);
    hosted->surface().fill(0x0000FF); // red
    hosted->present();
    hosted->setVisible(true);

    const QImage image = window.grabOutput();
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));   // background colour
    EXPECT_EQ(image.pixel(12, 100), qRgb(0, 255, 0));  // the page
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 0, 0)); // the playback window over it
    EXPECT_EQ(image.pixel(78, 78), qRgb(255, 0, 0));   // tracker handle (frame colour red) on top
    EXPECT_EQ(image.pixel(21, 50), qRgb(255, 0, 0));   // tracker's left line over the page

    view.OnPlay();
    const QImage playing = window.grabOutput();
    EXPECT_EQ(playing.pixel(12, 100), qRgb(0, 0, 0));    // no pages and no tracker while playing
    EXPECT_EQ(playing.pixel(100, 100), qRgb(255, 0, 0)); // but the playback windows
}

// A page's picture is read off the user-interface thread: the window shows it once it has
// been read, never while it is asked for, and of two asked for in a row only the latter.
TEST_F(OutputWindowTest, APagesPictureIsShownOnceReadInTheBackground)
{
    window.resize(100, 60);
    pageWithWindow(RECT{0, 0, 100, 60}, RECT{20, 20, 40, 40});
    const auto writePicture = [this](const char* name, QRgb colour) {
        QImage picture(50, 30, QImage::Format_ARGB32);
        picture.fill(colour);
        const QString path = m_dir.filePath(QLatin1String(name));
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    };
    const QString red = writePicture("red.png", qRgba(255, 0, 0, 255));
    const QString blue = writePicture("blue.png", qRgba(0, 0, 255, 128));
    window.SetPictureMode(true, 2); // stretched over the window
    const auto shownColour = [this] { return window.grabOutput().pixel(50, 30); };
    const auto counts = [] { return ItemResources::playedPictures().counts(); };
    const PictureCache::Counts base = counts();
    const QRgb before = shownColour();

    window.LoadBackImage(red);
    EXPECT_EQ(shownColour(), before) << "read while the user-interface thread waited";
    window.LoadBackImage(blue);
    // Half transparent over black, as the LED screen shows it.
    EXPECT_TRUE(waitFor([&] { return shownColour() == qRgb(0, 0, 128); })) << std::hex << shownColour();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownColour(), qRgb(0, 0, 128)) << "the earlier picture came after the later one";

    // One asked for and then discarded with the program is read but not kept.
    const int decoded = counts().decodes;
    window.LoadBackImage(red);
    window.resetBackground();
    EXPECT_TRUE(
        waitFor([&] { return counts().decodes == decoded + 1 && counts().heldBytes == base.heldBytes; }));
    EXPECT_NE(shownColour(), qRgb(255, 0, 0));
}

TEST(OutputPainter, PictureModesPlaceThePicture)
{
    struct Case
    {
        int mode, W, H, w, h;
        RECT expected;
    } cases[] = {
        {0, 200, 100, 50, 30, RECT{75, 35, 125, 65}},   // centre
        {1, 200, 100, 100, 100, RECT{50, 0, 150, 100}}, // zoom, taller than the window
        {1, 200, 200, 300, 100, RECT{0, 66, 200, 132}}, // zoom, wider: fractions cut
        {2, 200, 100, 50, 30, RECT{0, 0, 200, 100}},    // stretch
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPainter::pictureRect(c.mode, c.W, c.H, c.w, c.h), c.expected) << c.mode;
}

TEST(OutputPainter, NothingSelectedTilesTheBackgroundPicture)
{
    CProgramData program;
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(0, 0, qRgb(255, 255, 0));
    OutputScene scene;
    scene.program = &program;
    scene.noPanel = true;
    scene.backImage = picture;
    QImage target(35, 25, QImage::Format_RGB32);
    OutputPainter::paintScene(target, scene);
    EXPECT_EQ(target.pixel(30, 20), qRgb(255, 255, 0)); // fourth column, third row of tiles
    EXPECT_EQ(target.pixel(31, 21), qRgb(0, 0, 255));
}

// Channel tests paint the lamp points of the page's zone: a fixture of one 20 x 10 page
// at 10, 10 whose zone has two channels of four points each.
class TestPoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.AddPage(0, RECT{10, 10, 30, 20}, 0x404040);
        ZONEINFO zone;
        for (int c = 0; c < 2; ++c) {
            CHANNELINFO channel;
            for (int i = 0; i < 4; ++i)
                channel.vecPoints.push_back(POINT{i * 2, c * 4});
            zone.vecChannels.push_back(channel);
        }
        test.m_vecZones.push_back(zone);
        scene.program = &program;
        scene.noPanel = false;
        scene.test = &test;
        scene.back = 0x102030;
    }

    // The colours of channel 0's four points, then channel 1's first point.
    std::vector<QRgb> points()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        OutputPainter::paintScene(image, scene);
        return {image.pixel(10, 10), image.pixel(12, 10), image.pixel(14, 10), image.pixel(16, 10),
                image.pixel(10, 14)};
    }

    CProgramData program;
    TESTSTATE test;
    OutputScene scene;
};

TEST_F(TestPoints, EachTestModeColoursTheSelectedChannel)
{
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);

    test.m_bShowDots = 1;
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, red, red, black}));
    test.m_bShowDots = 0;

    test.m_bDotTest = 1; // points 0, 1 and 2 take the three test colours
    test.m_nTestPoint[0] = 3;
    test.m_nTestPoint[1] = 0;
    test.m_nTestPoint[2] = 9;
    EXPECT_EQ(points(), (std::vector<QRgb>{green, black, black, red, black}));
    test.m_bDotTest = 0;

    test.m_bAutoTest = 1;
    test.m_nCurPoint = 1;
    test.m_clrAutoTest = 0xFF0000; // blue
    EXPECT_EQ(points(), (std::vector<QRgb>{blue, blue, black, black, black}));
    test.m_bAutoTest = 0;

    test.m_bLightCountTest = 1;
    test.m_nLightCount = 2;
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, green, green, black}));
}

TEST_F(TestPoints, FirstMatchingPointWinsAndEarlierChannelsStayLit)
{
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);

    test.m_bDotTest = 1; // points 1 and 2 name the same lamp: point 1's colour shows
    test.m_nTestPoint[0] = 2;
    test.m_nTestPoint[1] = 2;
    test.m_nTestPoint[2] = 0;
    EXPECT_EQ(points(), (std::vector<QRgb>{blue, black, red, black, black}));
    test.m_bDotTest = 0;

    // Channel 1 selected: its lamps 0 and 1 lit, channel 0 whole only in the all-channels mode.
    test.m_nTestChannel = 1;
    test.m_bAutoTest = 1;
    test.m_nCurPoint = 0;
    EXPECT_EQ(points(), (std::vector<QRgb>{black, black, black, black, red}));
    test.m_bAllChannels = 1;
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, red, red, red}));
    test.m_nTestChannel = 0;
    test.m_nCurPoint = 1; // no channel before the first: only its own lamps 0 and 1
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, black, black, black}));
    test.m_bAutoTest = 0;

    test.m_bShowDots = 1; // one channel, or every channel up to the selected one
    test.m_nTestChannel = 1;
    EXPECT_EQ(points(), (std::vector<QRgb>{black, black, black, black, red}));
    test.m_bDotsCumulative = 1;
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, red, red, red}));
    test.m_nTestChannel = 0;
    EXPECT_EQ(points(), (std::vector<QRgb>{red, red, red, red, black}));
}

TEST_F(TestPoints, LampCountOfZeroDrawsNeitherPagesNorPoints)
{
    test.m_bLightCountTest = 1;
    test.m_nLightCount = 0;
    QImage image(40, 30, QImage::Format_RGB32);
    OutputPainter::paintScene(image, scene);
    for (const QPoint p : {QPoint(10, 10), QPoint(25, 18), QPoint(0, 0)})
        EXPECT_EQ(image.pixel(p), qRgb(0x30, 0x20, 0x10)) << p.x() << "," << p.y();
}

} // namespace
