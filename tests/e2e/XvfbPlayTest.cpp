// The main program on a real X server (Xvfb): the output window lies at the LED screen's
// rectangle without a frame, and a grab of the screen there shows what plays.
#include "ChildRun.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "X11Screen.h"

#include <chrono>
#include <memory>

namespace {

// The output window's place without a stored one: 100, 100 to 400, 300.
constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 300;
constexpr int kHeight = 200;

// The window asks the window manager for no decorations (the Motif hints: flags bit 2,
// decorations 0).
bool asksForNoFrame(Display* display, Window window)
{
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", True);
    if (hints == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success ||
        !data)
        return false;
    const auto* values = reinterpret_cast<const long*>(data);
    const bool noFrame = items >= 3 && (values[0] & 2) && values[2] == 0;
    XFree(data);
    return noFrame;
}

// The screen's pixel at (x, y) as 0xRRGGBB.
unsigned long screenPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

TEST(XvfbPlay, OutputWindowSitsAtTheLedRectangleAndShowsThePlayedPicture)
{
    PrivateXServer server;
    QString why;
    if (!server.start(QSize(1024, 768), &why))
        GTEST_SKIP() << "no private X server: " << why.toStdString();
    DisplayConnection x(XOpenDisplay(server.name().constData()));
    ASSERT_TRUE(x) << server.name().toStdString();
    XSetErrorHandler(ignoreVanishedWindows);

    // The sample's item paths are relative to the program folder; it plays until closed.
    ChildRun corvane(
        ChildRun::Setup().onDisplay(server.name()).workingIn(QStringLiteral("bin")).tracing().playing(0));
    ASSERT_TRUE(corvane.prepare());
    ASSERT_TRUE(corvane.start(QStringLiteral("corvane"), {QStringLiteral("resources/samples/sample.pro")}));

    // The picture window of the sample: colour bars at the right of the lower part.
    const struct
    {
        int x;
        int y;
        unsigned long rgb;
    } probes[] = {{165, 80, 0xFF0000}, {205, 80, 0x00FF00}, {240, 80, 0x0000FF}, {285, 80, 0xFFFFFF}};
    Window output = 0;
    const bool shown = corvane.waitFor(
        [&] {
            output = windowAt(x.get(), QRect(kLeft, kTop, kWidth, kHeight));
            bool all = output != 0;
            for (const auto& probe : probes)
                all = all && screenPixel(x.get(), kLeft + probe.x, kTop + probe.y) == probe.rgb;
            return all;
        },
        std::chrono::seconds(90));
    EXPECT_TRUE(shown) << "the played picture did not reach the screen at the LED rectangle\n"
                       << corvane.output().toStdString();
    EXPECT_NE(output, 0u) << "no window at the LED rectangle";
    if (output) {
        EXPECT_TRUE(asksForNoFrame(x.get(), output)) << "the output window asks for a frame";
    }

    EXPECT_TRUE(corvane.terminate()); // the main window's close sequence
    x.reset();
}

} // namespace
