/*
 * Tests WindowHost composing the HostedWindows on it: z order over a background, colour keys and
 * per-pixel alpha, frames of an old size after a move, dropped-frame counts, mouse routing to the
 * topmost window's owner thread, stale handles, damage regions and partial composition.
 * HostFixture gives each test a 200 × 100 host on a grey background and closes it afterwards, and
 * shown() creates a window and makes it visible. Messages go into the queue of a window's thread
 * and only reach its handler when that thread dispatches them. LayeredFixture compares each
 * composition with a plain model: the scene, then each visible window's copied frame, bottom
 * first.
 */
#include "HostedWindow.h"
#include "MessageIds.h"
#include "PlatformTestSupport.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

namespace {

// The background colour, distinct from the window colours, so any uncovered pixel is recognisable.
constexpr COLORREF kGrey = makeColourRef(50, 50, 50);
constexpr auto kDeadline = std::chrono::seconds(20); // generous: the machine is shared

// One uniform frame per call: the whole surface is filled before presenting, and mode and key are
// passed through to present.
void paint(HostedWindow& window, COLORREF colour, PresentMode mode = PresentMode::Opaque, COLORREF key = 0)
{
    window.surface().fill(colour);
    window.present(mode, key);
}

// Dispatches what the calling thread's queue holds now.
void dispatchPending()
{
    // Loops until peekMessage finds nothing, so the handlers have run for everything queued before
    // the asserts follow.
    Message message;
    while (peekMessage(message))
        dispatchMessage(message);
}

struct HostFixture : ::testing::Test
{
    void SetUp() override
    {
        host = WindowHost::create(QSize(200, 100));
        ASSERT_TRUE(host);
        host->setBackground(kGrey);
    }
    void TearDown() override
    {
        // host is empty when SetUp's ASSERT failed, and then there is nothing to close.
        if (host)
            host->close();
    }

    // The returned window has no frame yet; it is composed only after its first present.
    std::unique_ptr<HostedWindow> shown(const QRect& rect, HostedWindow::Handler handler = {})
    {
        auto window = HostedWindow::create(host->handle(), rect, std::move(handler));
        window->setVisible(true);
        return window;
    }

    std::shared_ptr<WindowHost> host;
};

} // namespace

TEST_F(HostFixture, ComposesVisibleFramesInZOrderOverTheBackground)
{
    auto lower = shown(QRect(10, 10, 100, 50));
    auto upper = shown(QRect(60, 30, 100, 50));
    // Visibility alone is not counted; a window counts once it has presented a frame.
    EXPECT_EQ(host->windowsShowingFrames(), 0) << "shown, but without a frame yet";
    paint(*lower, kRed);
    EXPECT_EQ(host->windowsShowingFrames(), 1);
    paint(*upper, kBlue);
    EXPECT_EQ(host->windowsShowingFrames(), 2);

    Surface out = host->compose();
    EXPECT_EQ(out.colourAt(20, 20), kRed);
    EXPECT_EQ(out.colourAt(80, 40), kBlue) << "the later window lies on top";
    EXPECT_EQ(out.colourAt(150, 70), kBlue);
    EXPECT_EQ(out.colourAt(5, 5), kGrey);
    EXPECT_EQ(host->windowsInZOrder(), (std::vector<Handle>{lower->handle(), upper->handle()}));

    // raise puts lower above upper, so the overlap at (80, 40) turns red.
    lower->raise();
    out = host->compose();
    EXPECT_EQ(out.colourAt(80, 40), kRed);

    // Hiding removes the window from composition and from the count of windows showing frames.
    lower->setVisible(false);
    out = host->compose();
    EXPECT_EQ(out.colourAt(20, 20), kGrey);
    EXPECT_EQ(out.colourAt(80, 40), kBlue);
    EXPECT_EQ(host->windowsShowingFrames(), 1);

    // A frame drawn in a picture of the caller's own.
    Surface own(100, 50);
    own.fill(kGreen);
    // The frame comes from the caller's surface, not the window's own.
    upper->present(own);
    own.fill(kRed); // drawing on afterwards leaves the presented frame alone
    EXPECT_EQ(host->compose().colourAt(150, 70), kGreen);
}

TEST_F(HostFixture, KeyedAndAlphaFramesShowWhatLiesBelow)
{
    auto below = shown(QRect(0, 0, 200, 100));
    paint(*below, kRed);

    auto keyed = shown(QRect(0, 0, 100, 100));
    keyed->surface().fill(0); // black: the key
    keyed->surface().fillRect(QRect(0, 0, 10, 10), kGreen);
    keyed->present(PresentMode::ColourKey, 0);

    // The window surface is premultiplied ARGB, the format the PerPixelAlpha present below relies
    // on.
    auto alpha =
        HostedWindow::create(host->handle(), QRect(100, 0, 100, 100), {}, Surface::Format::PremultipliedArgb);
    alpha->setVisible(true);
    alpha->surface().image().fill(0x80000080u); // half-transparent blue, premultiplied
    alpha->present(PresentMode::PerPixelAlpha);

    // (150, 50) lies only under the alpha window and the red one below it.
    const Surface out = host->compose();
    EXPECT_EQ(out.colourAt(5, 5), kGreen);
    EXPECT_EQ(out.colourAt(50, 50), kRed) << "the key colour lets the window below show";
    // blue: 128 + round(0 * 127 / 255); red: round(255 * 127 / 255) = 127.
    EXPECT_EQ(out.colourAt(150, 50), makeColourRef(127, 0, 128));
}

TEST_F(HostFixture, MovingKeepsTheDrawingAndAFrameOfTheOldSizeShowsWhereItFits)
{
    auto window = shown(QRect(0, 0, 50, 50));
    paint(*window, kRed);
    window->move(QRect(100, 0, 80, 80)); // the presented frame is still 50 x 50
    Surface out = host->compose();
    // (120, 20) lies inside the 50 × 50 frame placed at (100, 0). (160, 60) is 60 rows and columns
    // into the window, outside the frame, so the background shows there.
    EXPECT_EQ(out.colourAt(120, 20), kRed);
    EXPECT_EQ(out.colourAt(160, 60), kGrey);
    EXPECT_EQ(window->surface().width(), 80);
    EXPECT_EQ(window->surface().colourAt(10, 10), kRed) << "the old pixels stay at the top-left";
    // Client to parent adds the window origin: (5, 7) + (100, 0) = (105, 7).
    EXPECT_EQ(window->clientToParent(QPoint(5, 7)), QPoint(105, 7));
}

TEST_F(HostFixture, FramesReplacedBeforeTheyWereShownAreCountedAsDropped)
{
    auto window = shown(QRect(0, 0, 10, 10));
    // Three presents with no compose between them: red and green are replaced unshown, which gives
    // the 2 drops.
    paint(*window, kRed);
    paint(*window, kGreen);
    paint(*window, kBlue);
    EXPECT_EQ(window->droppedFrames(), 2u);
    EXPECT_EQ(host->compose().colourAt(1, 1), kBlue);
    // Blue was composed before red replaced it, so it is not a drop; the host's count stays 2
    // while all 4 frames count as presented.
    paint(*window, kRed);
    EXPECT_EQ(host->droppedFrames(), 2u);
    EXPECT_EQ(window->presentedFrames(), 4u);
}

TEST_F(HostFixture, ClickReachesTheWindowUnderItInClientCoordinates)
{
    std::vector<Message> received;
    auto handler = [&](HostedWindow&, const Message& m) {
        received.push_back(m);
        return LResult(0);
    };
    auto lower = shown(QRect(10, 10, 100, 50), handler);
    auto upper = shown(QRect(60, 30, 100, 50), handler);
    // Both windows contain (80, 40); the topmost visible one, upper, takes the click, and (5, 5)
    // hits no window.
    EXPECT_EQ(host->routeMouse(WM_LBUTTONDOWN, QPoint(80, 40)), upper->handle());
    EXPECT_EQ(host->routeMouse(WM_LBUTTONDOWN, QPoint(5, 5)), kNoHandle);
    upper->setVisible(false);
    EXPECT_EQ(host->windowAt(QPoint(80, 40)), lower->handle()) << "a hidden window takes no clicks";
    // routeMouse only queued the message, so nothing was received until this dispatch; (80, 40)
    // minus upper's origin (60, 30) gives (20, 10).
    dispatchPending();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, upper->handle());
    EXPECT_EQ(received[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(received[0].lParam & 0xFFFF, 20); // x in the window's client area
    EXPECT_EQ(received[0].lParam >> 16, 10);    // y
}

TEST_F(HostFixture, DestroyedWindowLeavesTheHostAndItsHandleGoesStale)
{
    auto window = shown(QRect(0, 0, 50, 50));
    paint(*window, kRed);
    const Handle handle = window->handle();
    // Destroying the window takes it off the host at once, so composition falls back to grey.
    window.reset();
    EXPECT_TRUE(host->windowsInZOrder().empty());
    EXPECT_EQ(host->compose().colourAt(10, 10), kGrey);
    EXPECT_NE(postMessage(handle, WM_USER, 0, 0), PostResult::Posted);
    // The handle no longer names anything, so it cannot serve as a host to create a window on.
    EXPECT_EQ(HostedWindow::create(handle, QRect(0, 0, 5, 5)), nullptr) << "no host behind that handle";
}

namespace {

// A worker thread that owns one hosted window: once the gate opens it presents `frames`
// frames, the last in `finalColour`, then runs its message loop until WM_QUIT.
class PresentingWorker
{
public:
    // m_thread is the last member declared, so every promise and future is already built when run
    // starts on the new thread.
    PresentingWorker(Handle host, QRect rect, COLORREF finalColour, int frames, std::shared_future<void> gate)
        : m_thread([=] { run(host, rect, finalColour, frames, gate); })
    {
    }
    // WM_QUIT ends the worker's message loop before join. When m_id was never set there is no
    // queue to post to, and join waits for run to return.
    ~PresentingWorker()
    {
        if (m_id != kNoThread)
            postThreadMessage(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }

    // The worker's window once it exists (kNoHandle when that failed or took too long).
    Handle created() { return waitFor(m_created); }
    // The window once all frames are presented.
    Handle presented() { return waitFor(m_presented); }
    // Returned by reference because a std::future cannot be copied and get() consumes it.
    std::future<std::pair<ThreadId, Message>>& clicked() { return m_clickedFuture; }
    ThreadId id() const { return m_id; }

private:
    // A timeout yields kNoHandle, so a stuck worker fails the test instead of hanging it.
    Handle waitFor(std::future<Handle>& future)
    {
        return future.wait_for(kDeadline) == std::future_status::ready ? future.get() : kNoHandle;
    }

    // m_id is set first so the destructor can post WM_QUIT to this thread's queue.
    void run(Handle host, QRect rect, COLORREF finalColour, int frames, std::shared_future<void> gate)
    {
        m_id = currentThreadId();
        // The handler records the thread it runs on, so the test can check that the click was
        // handled on the worker's thread.
        auto window = HostedWindow::create(host, rect, [this](HostedWindow&, const Message& m) {
            if (m.message == WM_LBUTTONDOWN)
                m_clicked.set_value({currentThreadId(), m});
            return LResult(0);
        });
        // Reported before the gate is waited on, so the test can wait for the lower window to
        // exist before it creates the upper one.
        m_createdPromise.set_value(window ? window->handle() : kNoHandle);
        // With no window, or a gate that never opens, the worker presents nothing and presented()
        // times out to kNoHandle.
        if (!window || gate.wait_for(kDeadline) != std::future_status::ready)
            return;
        window->setVisible(true);
        for (int i = 0; i < frames; ++i)
            paint(*window, i + 1 == frames ? finalColour : makeColourRef(0, std::uint8_t(i), 0));
        m_presentedPromise.set_value(window->handle());
        Message message;
        // The loop stops on anything but a message, such as the WM_QUIT from the destructor or
        // kDeadline passing with no message.
        while (getMessage(message, kDeadline) == GetResult::Message)
            dispatchMessage(message);
    }

    // Atomic because the worker writes it while the test thread reads it in id() and in the
    // destructor.
    std::atomic<ThreadId> m_id{kNoThread};
    std::promise<Handle> m_createdPromise;
    std::future<Handle> m_created = m_createdPromise.get_future();
    std::promise<Handle> m_presentedPromise;
    std::future<Handle> m_presented = m_presentedPromise.get_future();
    std::promise<std::pair<ThreadId, Message>> m_clicked;
    std::future<std::pair<ThreadId, Message>> m_clickedFuture = m_clicked.get_future();
    std::thread m_thread;
};

} // namespace

TEST_F(HostFixture, TwoWorkerThreadsPresentAtOnceAndAClickReachesTheUpperOnesThread)
{
    std::promise<void> open;
    const std::shared_future<void> gate = open.get_future().share();
    // The lower window is created first, so it lies below.
    PresentingWorker lower(host->handle(), QRect(10, 10, 100, 50), kRed, 200, gate);
    // Waiting here makes creation order, and so z order, certain: lower is made before upper.
    ASSERT_NE(lower.created(), kNoHandle);
    PresentingWorker upper(host->handle(), QRect(60, 30, 100, 50), kBlue, 200, gate);
    ASSERT_NE(upper.created(), kNoHandle);

    // Opening the gate starts both workers presenting while this thread composes.
    open.set_value();
    for (int i = 0; i < 50; ++i) // compose while both threads present
        host->compose();
    // Both workers have presented their final frames, so the next compose must show red and blue.
    const Handle lowerWindow = lower.presented();
    const Handle upperWindow = upper.presented();
    ASSERT_NE(lowerWindow, kNoHandle);
    ASSERT_NE(upperWindow, kNoHandle);

    const Surface out = host->compose();
    EXPECT_EQ(out.colourAt(20, 20), kRed);
    EXPECT_EQ(out.colourAt(150, 70), kBlue);
    EXPECT_EQ(out.colourAt(80, 40), kBlue);

    // The message goes to upper's thread, where its loop dispatches it and fulfils the clicked
    // promise.
    ASSERT_EQ(host->routeMouse(WM_LBUTTONDOWN, QPoint(80, 40)), upperWindow);
    auto& clicked = upper.clicked();
    ASSERT_EQ(clicked.wait_for(kDeadline), std::future_status::ready);
    const auto [thread, message] = clicked.get();
    EXPECT_EQ(thread, upper.id()) << "handled on the window's owner thread";
    EXPECT_NE(thread, currentThreadId());
    EXPECT_EQ(message.window, upperWindow);
    EXPECT_EQ(message.lParam & 0xFFFF, 20);
    EXPECT_EQ(message.lParam >> 16, 10);
}

namespace {

// Damage and partial composition: what the output window repaints when windows change.
TEST_F(HostFixture, ChangesMarkOnlyWhatTheyTouch)
{
    // Clears the damage left by SetUp, so each check below sees only what the steps since the last
    // take added.
    host->takeDamage();
    // Without a frame a window shows what lies below it: nothing it does changes the screen.
    auto window = shown(QRect(10, 10, 30, 20));
    window->move(QRect(20, 10, 30, 20));
    window->raise();
    window->setVisible(false);
    window->setVisible(true);
    EXPECT_TRUE(host->takeDamage().isEmpty()) << "shown, moved, raised and hidden without a frame";
    auto empty = shown(QRect(0, 0, 5, 5));
    empty.reset();
    EXPECT_TRUE(host->takeDamage().isEmpty()) << "a window without a frame leaving";
    window->move(QRect(10, 10, 30, 20));

    paint(*window, kRed);
    // Damage is in host coordinates: the window rect at (10, 10).
    EXPECT_EQ(host->takeDamage(), QRegion(10, 10, 30, 20)) << "presented";
    EXPECT_TRUE(host->takeDamage().isEmpty()) << "taken once";

    paint(*window, kRed); // the same picture again
    EXPECT_TRUE(host->takeDamage().isEmpty()) << "an unchanged frame repaints nothing";
    EXPECT_EQ(window->presentedFrames(), 2u) << "but it counts as presented";

    window->surface().fillRect(QRect(3, 5, 4, 3), kBlue);
    window->surface().setPixel(29, 12, 0xFF00FF00u);
    window->present();
    // The blue rect covers rows 5–7 and the pixel row 12, so rows 5 to 12 (8 rows) change, whole
    // width 30, offset by the window's y of 10: (10, 15, 30, 8).
    EXPECT_EQ(host->takeDamage(), QRegion(10, 15, 30, 8)) << "the rows it changed, whole";
    window->present(PresentMode::ColourKey, kBlue);
    EXPECT_EQ(host->takeDamage(), QRegion(10, 10, 30, 20)) << "the same pixels shown another way";
    // Back to opaque; the damage this causes is discarded so the move below stands alone.
    window->present();
    host->takeDamage();

    window->move(QRect(100, 50, 30, 20));
    EXPECT_EQ(host->takeDamage(), QRegion(10, 10, 30, 20) + QRegion(100, 50, 30, 20)) << "old and new place";

    window->setVisible(false);
    EXPECT_EQ(host->takeDamage(), QRegion(100, 50, 30, 20)) << "hidden";
    paint(*window, kBlue);
    // The frame is kept even though it adds no damage; showing the window again repaints its place
    // with it.
    EXPECT_TRUE(host->takeDamage().isEmpty()) << "a hidden window's frames show nowhere";

    window->setVisible(true);
    EXPECT_EQ(host->takeDamage(), QRegion(100, 50, 30, 20)) << "shown with the frame it has";
    window->raise();
    EXPECT_EQ(host->takeDamage(), QRegion(100, 50, 30, 20)) << "raised";
    window.reset();
    EXPECT_EQ(host->takeDamage(), QRegion(100, 50, 30, 20)) << "a window leaving uncovers its place";
}

TEST_F(HostFixture, PartialCompositionMatchesTheWholeWithinTheArea)
{
    Surface scene(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            scene.setPixel(x, y, std::uint32_t(x * 0x010203 + y * 0x030201));
    auto opaque = shown(QRect(20, 10, 60, 60));
    paint(*opaque, kRed);
    auto keyed = shown(QRect(0, 0, 200, 100));
    keyed->surface().fill(0);
    keyed->surface().fillRect(QRect(50, 30, 100, 8), kGreen);
    keyed->present(PresentMode::ColourKey, 0);
    auto alpha =
        HostedWindow::create(host->handle(), QRect(120, 40, 60, 50), {}, Surface::Format::PremultipliedArgb);
    alpha->setVisible(true);
    alpha->surface().image().fill(0);
    alpha->surface().image().setPixel(5, 5, 0x80000080u);
    alpha->present(PresentMode::PerPixelAlpha);

    Surface whole(200, 100);
    // The scene is passed in as the picture under the windows, so uncovered pixels come from it
    // instead of the background.
    host->compose(whole, QRegion(0, 0, 200, 100), &scene);
    EXPECT_EQ(whole.colourAt(30, 20), kRed);
    EXPECT_EQ(whole.colourAt(60, 33), kGreen);
    // At (150, 80) the keyed window shows its key and the alpha window's pixel is fully
    // transparent, so the scene shows, with alpha forced to opaque.
    EXPECT_EQ(whole.pixel(150, 80), scene.pixel(150, 80) | 0xFF000000u);

    // Only the area is recomposed; the rest keeps what the target held.
    const QRegion area = QRegion(40, 25, 50, 20) + QRegion(110, 30, 80, 30);
    Surface part(200, 100);
    part.fill(kBlue);
    // The target starts blue, so every pixel outside the area must keep 0xFF0000FF.
    host->compose(part, area, &scene);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(part.pixel(x, y), area.contains(QPoint(x, y)) ? whole.pixel(x, y) : 0xFF0000FFu)
                << x << "," << y;
}

TEST_F(HostFixture, ThePresentedFrameStaysWhileTheWindowDrawsOn)
{
    auto window = shown(QRect(0, 0, 50, 50));
    for (const COLORREF colour : {kRed, kGreen, kBlue, kRed, kGreen}) {
        paint(*window, colour);
        // The window draws its next frame into its own surface, separate from the frame the host
        // holds.
        window->surface().fill(kGrey); // the next frame begins; the host still shows this one
        EXPECT_EQ(host->compose().colourAt(10, 10), colour);
        EXPECT_EQ(window->surface().colourAt(10, 10), kGrey) << "the window draws on its own pixels";
    }
}

} // namespace

// A colour-keyed window over a scene whose content moves, shrinks and grows by changed rows,
// with frames the host never composed in between: each composed picture shows exactly the
// frame's content over the scene.
TEST_F(HostFixture, KeyedContentFollowsEveryChangedRow)
{
    Surface scene(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            scene.setPixel(x, y, 0xFF000000u | std::uint32_t(x * 0x010203 + y * 0x030201));
    auto keyed = shown(QRect(0, 0, 200, 100));
    keyed->surface().fill(0);
    // The expected picture is built from the window's surface as last presented. Where its colour
    // bits are 0, the key, the scene shows; elsewhere the drawn pixel does. Alpha is forced on
    // both sides, so only colour is compared.
    const auto expectShown = [&](const char* what) {
        Surface target(200, 100);
        host->compose(target, QRegion(0, 0, 200, 100), &scene);
        const QImage& frame = keyed->surface().image();
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint32_t drawn = reinterpret_cast<const std::uint32_t*>(frame.constScanLine(y))[x];
                const std::uint32_t expected = (drawn & 0x00FFFFFFu) == 0 ? scene.pixel(x, y) : drawn;
                ASSERT_EQ(target.pixel(x, y) | 0xFF000000u, expected | 0xFF000000u)
                    << what << ": " << x << "," << y;
            }
    };

    keyed->surface().fillRect(QRect(40, 10, 60, 4), kGreen);
    keyed->surface().fillRect(QRect(20, 60, 100, 4), kRed);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("first frame");

    // Painting the band with the key removes it from the shown picture.
    keyed->surface().fillRect(QRect(20, 60, 100, 4), 0);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("the lower band gone");

    keyed->surface().fillRect(QRect(150, 80, 40, 4), kBlue);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("a band outside the earlier content");

    // Two frames before the next compose: the first one's rows must count too.
    keyed->surface().fillRect(QRect(2, 40, 6, 2), kRed);
    // This frame is replaced before any compose; the rows it changed must still be recomposed
    // along with the next frame's.
    keyed->present(PresentMode::ColourKey, 0);
    keyed->surface().fillRect(QRect(150, 80, 40, 4), kGreen);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("two frames at once");

    keyed->surface().fill(0);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("all content gone");
    // The very last pixel of the surface, the corner case for row and column bounds.
    keyed->surface().setPixel(199, 99, 0xFF00FF00u);
    keyed->present(PresentMode::ColourKey, 0);
    expectShown("one pixel in the corner");
}

namespace {

// Windows over a scene whose composed picture is checked against a plain composition: the
// scene, then each visible window's last presented frame bottom first, pixel by pixel.
struct LayeredFixture : HostFixture
{
    // The reference copy of a window's last presented frame with the mode and key it was shown
    // with.
    struct Shown
    {
        QImage frame;
        PresentMode mode;
        COLORREF key;
    };

    void SetUp() override
    {
        HostFixture::SetUp();
        scene = Surface(200, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                scene.setPixel(x, y, std::uint32_t(x * 0x010203 + y * 0x030201));
        // kept is composed in full once and its damage taken, so from here on it changes only
        // through damage.
        kept = Surface(200, 100);
        host->compose(kept, QRegion(0, 0, 200, 100), &scene);
        host->takeDamage();
    }

    void present(HostedWindow& window, PresentMode mode, COLORREF key = 0)
    {
        window.present(mode, key);
        // copy() makes the reference immune to later drawing on the window's surface.
        frames[window.handle()] = {window.surface().image().copy(), mode, key};
    }

    // Starts from the scene and walks the host's z order bottom first, skipping windows that are
    // unlisted, hidden, or never presented through this fixture. Each frame is clipped to the
    // smaller of rect and frame size; a 120 × 60 frame in a 60 × 80 rect covers 60 × 60. Opaque
    // pixels always replace; keyed ones only when their colour bits differ from the key.
    std::uint32_t expectedAt(const std::vector<HostedWindow*>& windows, int x, int y) const
    {
        std::uint32_t pixel = scene.pixel(x, y);
        for (const Handle handle : host->windowsInZOrder()) {
            const auto window = std::find_if(windows.begin(), windows.end(),
                                             [&](const HostedWindow* w) { return w->handle() == handle; });
            const auto shown = frames.find(handle);
            if (window == windows.end() || !(*window)->isVisible() || shown == frames.end())
                continue;
            const QRect rect = (*window)->rect();
            const QRect to(rect.topLeft(), rect.size().boundedTo(shown->second.frame.size()));
            if (!to.contains(x, y))
                continue;
            const std::uint32_t drawn = shown->second.frame.pixel(x - to.left(), y - to.top());
            if (shown->second.mode == PresentMode::Opaque ||
                (drawn & 0x00FFFFFFu) != (pixelFromColourRef(shown->second.key) & 0x00FFFFFFu))
                pixel = drawn;
        }
        // Alpha is forced here and on the composed pixels, so only colour is compared.
        return pixel | 0xFF000000u;
    }

    // Both the whole composition and the one kept up to date from the damage alone.
    void expectLayered(const std::vector<HostedWindow*>& windows, const char* what)
    {
        Surface whole(200, 100);
        host->compose(whole, QRegion(0, 0, 200, 100), &scene);
        // kept is recomposed only where damage was reported, so any change that left no damage
        // shows up as a mismatch against whole.
        host->compose(kept, host->takeDamage(), &scene);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint32_t expected = expectedAt(windows, x, y);
                // ASSERT stops at the first wrong pixel, so a failure yields one message instead
                // of thousands.
                ASSERT_EQ(whole.pixel(x, y) | 0xFF000000u, expected) << what << ", whole: " << x << "," << y;
                ASSERT_EQ(kept.pixel(x, y) | 0xFF000000u, expected)
                    << what << ", by damage: " << x << "," << y;
            }
    }

    Surface scene;
    Surface kept;
    std::map<Handle, Shown> frames;
};

} // namespace

// Colour-keyed rows without the key hide the windows below them, so those are not drawn
// there; what shows must stay what the windows show layer by layer, as rows gain and lose
// the key, and windows move, resize, hide and rise.
TEST_F(LayeredFixture, KeyedRowsWithoutTheKeyHideOnlyWhatLiesBelowThem)
{
    auto opaque = shown(QRect(20, 10, 60, 60));
    auto full = shown(QRect(0, 0, 200, 100));
    auto part = shown(QRect(50, 20, 120, 60));
    opaque->surface().fill(kRed);
    present(*opaque, PresentMode::Opaque);
    // Rows 30 to 49 without the key; elsewhere a band of text on the key.
    full->surface().fill(0);
    full->surface().fillRect(QRect(0, 30, 200, 20), kGreen);
    full->surface().fillRect(QRect(10, 70, 150, 6), kBlue);
    present(*full, PresentMode::ColourKey, 0);
    // Rows 0 to 9 without the key, one key pixel in row 5, the key everywhere else.
    part->surface().fill(kBlue);
    part->surface().fillRect(QRect(0, 10, 120, 50), kGreen);
    part->surface().fillRect(QRect(0, 0, 120, 10), kGrey);
    part->surface().setPixel(119, 5, 0xFF00FF00u);
    present(*part, PresentMode::ColourKey, kGreen);
    const std::vector<HostedWindow*> all{opaque.get(), full.get(), part.get()};
    expectLayered(all, "first frames");

    // Rows 30–39 of the upper window lose the key and now hide what lies below them.
    part->surface().fillRect(QRect(0, 30, 120, 10), kRed);
    present(*part, PresentMode::ColourKey, kGreen);
    expectLayered(all, "rows of the upper window without the key");
    part->surface().fillRect(QRect(30, 35, 2, 2), kGreen);
    present(*part, PresentMode::ColourKey, kGreen);
    expectLayered(all, "the key back in two of them");
    // The key returns in the last column of a row that had none.
    full->surface().fillRect(QRect(199, 40, 1, 1), 0);
    present(*full, PresentMode::ColourKey, 0);
    expectLayered(all, "one key pixel at the end of a row");

    part->move(QRect(10, 40, 120, 60));
    expectLayered(all, "moved");
    // The window shrinks to 60 wide while its frame is still 120 × 60, so only a 60 × 60 part
    // shows.
    part->move(QRect(10, 40, 60, 80));
    expectLayered(all, "a frame of the old size shown where it fits");
    // The surface is now 60 × 80, and this frame fills the new size.
    present(*part, PresentMode::ColourKey, kGreen);
    expectLayered(all, "a frame of the new size");

    full->setVisible(false);
    expectLayered(all, "the full window hidden");
    full->setVisible(true);
    opaque->raise();
    expectLayered(all, "shown again, the opaque window on top");
    full->raise();
    // Under a blue key the blue band turns transparent and the black that was the key shows as
    // opaque black.
    present(*full, PresentMode::ColourKey, kBlue);
    expectLayered(all, "the same pixels under another key");
    present(*full, PresentMode::Opaque);
    expectLayered(all, "shown opaque");
    present(*full, PresentMode::ColourKey, 0);
    expectLayered(all, "keyed again");
}
