// The main program on a real X server (Xvfb): the output window lies at the LED screen's
// rectangle without a frame, and a grab of the screen there shows what plays.
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
// The output window's place without a stored one: 100, 100 to 400, 300.
constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 300;
constexpr int kHeight = 200;

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Windows of the program under test come and go while the test looks at them; a query
// about one that has just gone is an expected answer, not a reason to end the test.
int ignoreVanishedWindows(Display*, XErrorEvent* error)
{
    return error->error_code == BadWindow ? 0 : 1;
}

// A window of the screen at exactly the LED rectangle, mapped, or 0.
Window windowAtLedRect(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.x == kLeft && attributes.y == kTop && attributes.width == kWidth &&
            attributes.height == kHeight)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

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
    if (!QFile::exists(QLatin1String(kXvfb)))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it): the X11 run is skipped";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&dir](const QString& name) { return dir.path() + QLatin1Char('/') + name; };
    const QDir source(QStringLiteral(LED_PROGRAM_DIR));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = path(QStringLiteral("bin/")) + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target));
    }
    QFile::remove(path(QStringLiteral("bin/auto.pro")));
    for (const char* folder : {"run", "captures"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(path(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The server picks a free display and writes its number on its standard output.
    QProcess xvfb;
    xvfb.start(QLatin1String(kXvfb),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(30000));
    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!number.contains('\n') && std::chrono::steady_clock::now() < deadline &&
           xvfb.state() == QProcess::Running) {
        xvfb.waitForReadyRead(200);
        number += xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        xvfb.kill();
        xvfb.waitForFinished(10000);
        GTEST_SKIP() << "Xvfb did not start a display here: " << xvfb.readAllStandardError().toStdString();
    }
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    std::unique_ptr<Display, DisplayCloser> x(XOpenDisplay(display.toLatin1().constData()));
    ASSERT_TRUE(x) << display.toStdString();
    XSetErrorHandler(ignoreVanishedWindows);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("HEXTRANE_TRACE"), path(QStringLiteral("trace")));
    environment.insert(QStringLiteral("CORVANE_PLAY_CAPTURE"), path(QStringLiteral("captures")));
    environment.insert(QStringLiteral("CORVANE_PLAY_FRAMES"), QStringLiteral("0")); // play until closed
    QProcess corvane;
    corvane.setProcessEnvironment(environment);
    corvane.setProcessChannelMode(QProcess::MergedChannels);
    corvane.setWorkingDirectory(path(QStringLiteral("bin")));
    corvane.start(path(QStringLiteral("bin/corvane")), {QStringLiteral("resources/samples/sample.pro")});
    ASSERT_TRUE(corvane.waitForStarted(30000));

    // The picture window of the sample: colour bars at the right of the lower part.
    const struct
    {
        int x;
        int y;
        unsigned long rgb;
    } probes[] = {{165, 80, 0xFF0000}, {205, 80, 0x00FF00}, {240, 80, 0x0000FF}, {285, 80, 0xFFFFFF}};
    Window output = 0;
    bool shown = false;
    QByteArray log;
    const auto playDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!shown && std::chrono::steady_clock::now() < playDeadline &&
           corvane.state() == QProcess::Running) {
        corvane.waitForReadyRead(200);
        log += corvane.readAll();
        output = windowAtLedRect(x.get());
        shown = output != 0;
        for (const auto& probe : probes)
            shown = shown && screenPixel(x.get(), kLeft + probe.x, kTop + probe.y) == probe.rgb;
    }
    EXPECT_TRUE(shown) << "the played picture did not reach the screen at the LED rectangle\n"
                       << log.toStdString();
    EXPECT_NE(output, 0u) << "no window at the LED rectangle";
    if (output) {
        EXPECT_TRUE(asksForNoFrame(x.get(), output)) << "the output window asks for a frame";
    }

    corvane.terminate(); // the main window's close sequence
    EXPECT_TRUE(corvane.waitForFinished(60000));
    log += corvane.readAll();
    EXPECT_EQ(childRunProblems(corvane, log), QString()) << log.toStdString();
    x.reset();
    xvfb.terminate();
    xvfb.waitForFinished(30000);
}

} // namespace
