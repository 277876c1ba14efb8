// Alt+F7 with the whole main window on a private X server: the pointer stays inside the output
// window however far it is pushed while the window still hears it, comes back inside when a
// long diagonal motion, a warp or an absolute device takes it out, follows the window when
// that moves, and is free again after Alt+F7 once more, Alt+F8 or the close.
#include "CMainFrame.h"
#include "FrameTestSupport.h"
#include "PrivateDisplayMain.h"
#include "PrivateXServer.h"
#include "TaviscoDoc.h"

#include <QWindow>

#include <chrono>
#include <functional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Without a window manager and under one, which puts the windows it manages into frames.
class PointerOnX : public FrameFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (!privateDisplay())
            GTEST_SKIP() << privateDisplayMissing().toStdString();
        QString why;
        if (GetParam()) {
            ASSERT_TRUE(privateDisplay()->startWindowManager(&why)) << why.toStdString();
        }
        m_x = XOpenDisplay(privateDisplay()->name().constData());
        ASSERT_NE(m_x, nullptr);
        start(false);
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
        m_main = std::make_unique<CMainFrame>(*m_app, *m_app->document(), *m_prompter,
                                              std::make_unique<RecordingPower>());
        ASSERT_TRUE(m_main->OnCreate());
        m_main->show();
        CChildWnd& output = m_main->output();
        ASSERT_TRUE(
            runUntil([&output] { return output.windowHandle() && output.windowHandle()->isExposed(); }));
        // A window manager may first map the window elsewhere and move it after: the tests start
        // once the window is on the screen where the program has it.
        ASSERT_TRUE(runUntil([&] { return placeOnX(output) == output.geometry(); }))
            << "on the screen at " << placeOnX(output).x() << "," << placeOnX(output).y();
    }
    void TearDown() override
    {
        if (m_main) {
            closeFrame();
            m_main.reset(); // before the application it refers to
        }
        if (m_x)
            XCloseDisplay(m_x);
        if (privateDisplay())
            privateDisplay()->stopWindowManager();
        FrameFixture::TearDown();
    }

    void closeFrame()
    {
        m_app->m_bSelfClose = 1;
        m_app->bDaliyMode = 1; // nothing to save
        m_main->close();
    }
    // Alt and `key` pressed and released, as a keyboard would.
    void altKey(KeySym key)
    {
        const KeyCode alt = XKeysymToKeycode(m_x, XK_Alt_L);
        const KeyCode code = XKeysymToKeycode(m_x, key);
        XTestFakeKeyEvent(m_x, alt, True, CurrentTime);
        XTestFakeKeyEvent(m_x, code, True, CurrentTime);
        XTestFakeKeyEvent(m_x, code, False, CurrentTime);
        XTestFakeKeyEvent(m_x, alt, False, CurrentTime);
        XFlush(m_x);
    }
    bool confinedAfter(KeySym key, bool confined)
    {
        altKey(key);
        FrameController& frame = m_main->controller();
        return runUntil([&] { return frame.isCursorConfined() == confined; });
    }
    // Where the X server has `widget`'s window on the screen.
    QRect placeOnX(const QWidget& widget) const
    {
        const Window window = widget.winId();
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(m_x, window, &attributes) ||
            !XTranslateCoordinates(m_x, window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child))
            return QRect();
        return QRect(x, y, attributes.width, attributes.height);
    }
    // Where the pointer is, and the top-level window under it (a window manager's frame
    // around one).
    QPoint pointer(Window* under = nullptr) const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned buttons = 0;
        XQueryPointer(m_x, DefaultRootWindow(m_x), &root, &child, &x, &y, &windowX, &windowY, &buttons);
        if (under)
            *under = child;
        return QPoint(x, y);
    }
    // Moves the pointer by (dx, dy), as a mouse does; where it is then.
    QPoint push(int dx, int dy)
    {
        XTestFakeRelativeMotionEvent(m_x, dx, dy, CurrentTime);
        XSync(m_x, False);
        return pointer();
    }
    // Pushes the pointer from inside `area` 50 pixels past each of its edges in turn (ending on
    // the 800 x 600 screen); true when it stopped on the edge's pixels each time.
    bool heldInside(const QRect& area)
    {
        const int across = area.width() + 50;
        const int down = area.height() + 50;
        return push(across, 0).x() == area.right() && push(0, down).y() == area.bottom() &&
               push(-across, 0).x() == area.left() && push(0, -down).y() == area.top();
    }

    Display* m_x = nullptr;
    std::unique_ptr<CMainFrame> m_main;
};

TEST_P(PointerOnX, AltF7KeepsThePointerInsideTheOutputWindowAndAgainFreesIt)
{
    const QRect output = m_main->output().geometry();
    ASSERT_EQ(output, QRect(100, 100, 300, 200)) << "the output window's first place";
    XWarpPointer(m_x, None, DefaultRootWindow(m_x), 0, 0, 0, 0, 20, 20);
    XSync(m_x, False);

    ASSERT_TRUE(confinedAfter(XK_F7, true));
    EXPECT_TRUE(output.contains(pointer())) << "brought inside";
    EXPECT_FALSE(m_main->output().followMouse());
    EXPECT_TRUE(heldInside(output));
    // The window still hears the pointer: the status bar shows where it is over the window.
    // Under a window manager still busy with the windows a single motion can go unheard: the
    // pointer is taken off the pixel and back every so often until the window shows it.
    push(50, 40);
    const QString position = QStringLiteral("(50,40)");
    auto nudged = std::chrono::steady_clock::now();
    EXPECT_TRUE(runUntil([&] {
        if (m_main->controller().positionText().endsWith(position))
            return true;
        if (std::chrono::steady_clock::now() - nudged > std::chrono::milliseconds(250)) {
            push(1, 0);
            push(-1, 0);
            nudged = std::chrono::steady_clock::now();
        }
        return false;
    })) << m_main->controller().positionText().toStdString()
        << [&] {
               Window under = 0;
               const QPoint at = pointer(&under);
               return QStringLiteral(" with the pointer at %1,%2 over the window %3 (the output window %4)")
                   .arg(at.x())
                   .arg(at.y())
                   .arg(under, 0, 16)
                   .arg(m_main->output().winId(), 0, 16)
                   .toStdString();
           }();

    ASSERT_TRUE(confinedAfter(XK_F7, false));
    EXPECT_FALSE(output.contains(push(-80, -80)));
}

// What takes the pointer out past the barriers: each ends outside the window unless brought back.
TEST_P(PointerOnX, ThePointerComesBackInsideWhateverTookItOut)
{
    const QRect output = m_main->output().geometry();
    ASSERT_TRUE(confinedAfter(XK_F7, true));
    const struct
    {
        const char* what;
        std::function<void()> move;
    } outings[] = {
        {"a long diagonal motion across a corner",
         [this] {
             XWarpPointer(m_x, None, DefaultRootWindow(m_x), 0, 0, 0, 0, 390, 200);
             XSync(m_x, False);
             ASSERT_TRUE(runUntil([&] { return pointer() == QPoint(390, 200); }));
             XTestFakeRelativeMotionEvent(m_x, -50, 300, CurrentTime);
         }},
        {"a warp", [this] { XWarpPointer(m_x, None, DefaultRootWindow(m_x), 0, 0, 0, 0, 600, 500); }},
        {"an absolute device", [this] { XTestFakeMotionEvent(m_x, 0, 700, 50, CurrentTime); }},
    };
    for (const auto& outing : outings) {
        SCOPED_TRACE(outing.what);
        outing.move();
        XSync(m_x, False);
        EXPECT_TRUE(runUntil([&] { return output.contains(pointer()); }))
            << "left at " << pointer().x() << "," << pointer().y();
    }
    EXPECT_TRUE(heldInside(output)) << "the barriers stay";
}

TEST_P(PointerOnX, TheConfinementFollowsTheOutputWindowAndEndsWithAltF8AndTheClose)
{
    ASSERT_TRUE(confinedAfter(XK_F7, true));
    m_main->output().move(300, 250);
    const QRect moved(300, 250, 300, 200);
    // The pointer was left where the window was: it is brought into the window's new place.
    ASSERT_TRUE(runUntil([&] { return moved.contains(pointer()); }));
    EXPECT_EQ(m_main->output().geometry(), moved);
    EXPECT_TRUE(heldInside(moved));

    ASSERT_TRUE(confinedAfter(XK_F8, false));
    EXPECT_FALSE(moved.contains(push(-100, 0)));

    ASSERT_TRUE(confinedAfter(XK_F7, true));
    closeFrame();
    EXPECT_FALSE(m_main->controller().isCursorConfined());
    EXPECT_FALSE(moved.contains(push(-100, 0)));
}

INSTANTIATE_TEST_SUITE_P(, PointerOnX, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

} // namespace
