#pragma once

// The end-to-end runs of the main program on a private X server. Include after the Qt and
// GoogleTest headers and the project's own: Xlib defines macros (None, Bool, Status) that
// theirs use as names.

#include "ChildRun.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "X11Screen.h"

#include <chrono>

// A run of the main program shown on an X server of its own (one screen of `screen`, no tray, and
// a window manager only where asked for), with a connection of the test's own to it. A test may
// drive several desks side by side, each with its own server and run.
class XvfbDesk
{
public:
    explicit XvfbDesk(ChildRun::Setup setup, QSize screen = QSize(1280, 1024))
        : m_run(std::move(setup)), m_screen(screen)
    {
    }
    virtual ~XvfbDesk() = default;

    XvfbDesk(const XvfbDesk&) = delete;
    XvfbDesk& operator=(const XvfbDesk&) = delete;

    enum class Opened
    {
        Ready,
        Skipped, // what the desk needs is not there (no X server can start here)
        Failed,
    };
    // Starts the server (and the window manager where m_withWindowManager asks for one), connects
    // to it and prepares the run; where it did not, why not in `why`.
    virtual Opened open(QString* why)
    {
        if (!m_server.start(m_screen, why)) {
            *why = QStringLiteral("no private X server: ") + *why;
            return Opened::Skipped;
        }
        if (m_withWindowManager && !m_server.startWindowManager(why))
            return Opened::Failed;
        m_x.reset(XOpenDisplay(m_server.name().constData()));
        if (!m_x) {
            *why = QStringLiteral("no connection to the private X server");
            return Opened::Failed;
        }
        XSetErrorHandler(ignoreVanishedWindows);
        m_run.setup().onDisplay(m_server.name());
        const ::testing::AssertionResult prepared = m_run.prepare();
        if (!prepared) {
            *why = QString::fromStdString(prepared.message());
            return Opened::Failed;
        }
        return Opened::Ready;
    }

    // Whether the server takes simulated input (XTEST): keys, pointer moves and clicks.
    bool hasXTest() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_x.get(), &event, &error, &major, &minor);
    }

    // The welcome box of a start of the main program: titled as the frame is, and transient for it.
    Window welcomeBox() const
    {
        Display* x = m_x.get();
        return shownWindowBelow(x, {DefaultRootWindow(x)}, [x](Window window) {
            Window owner = 0;
            return windowTitle(x, window) == "Corvane" && XGetTransientForHint(x, window, &owner);
        });
    }

    // Closes `window` as its close button does.
    void closeWindow(Window window)
    {
        Display* x = m_x.get();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
        XSync(x, False);
    }

    // Starts the main program (logging kCorvaneInfo) with `arguments` and closes its welcome box
    // as soon as it shows, as an operator may rather than wait for it to close itself; waits
    // until the start-up is done. The box's timer still runs for its 3 s and then closes any box
    // titled as the frame: a test that opens one (a question, a message) in that time lets the
    // welcome box close itself instead.
    ::testing::AssertionResult startClosingTheWelcome(const QStringList& arguments = {})
    {
        const ::testing::AssertionResult started = m_run.start(QStringLiteral("corvane"), arguments);
        if (!started)
            return started;
        return closeTheWelcome(1);
    }

    // The same for a start under way, the program's `start`th of the run's output (a start again
    // of its own).
    ::testing::AssertionResult closeTheWelcome(int start)
    {
        const auto count = [this](const char* line) { return int(m_run.output().count(line)); };
        Window box = 0;
        m_run.waitFor(
            [&] {
                return count("corvane.startup: started") >= start ||
                       (count("corvane.frame: welcome box shown") >= start && (box = welcomeBox()) != 0);
            },
            std::chrono::seconds(60));
        if (box)
            closeWindow(box);
        if (!m_run.waitFor([&] { return count("corvane.startup: started") >= start; }))
            return ::testing::AssertionFailure() << "not started\n" << m_run.output().toStdString();
        return ::testing::AssertionSuccess();
    }

    bool m_withWindowManager = false; // set before open()
    PrivateXServer m_server;
    DisplayConnection m_x;
    ChildRun m_run;

private:
    QSize m_screen;
};

// A test on a desk of type `Desk`, opened before the test: the test is skipped where the desk
// cannot be had here, and fails where it could not be opened.
template <typename Desk> class XvfbFixture : public ::testing::Test, public Desk
{
protected:
    using Desk::Desk;

    void SetUp() override
    {
        QString why;
        const typename Desk::Opened opened = this->open(&why);
        if (opened == Desk::Opened::Skipped)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(opened == Desk::Opened::Ready) << why.toStdString();
    }
};

using XvfbRunFixture = XvfbFixture<XvfbDesk>;
