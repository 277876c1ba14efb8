#include "X11Desktop.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

// XGrabKey reports a key held by another client asynchronously, as an error.
int g_grabFailed = 0;
int recordError(Display*, XErrorEvent* event)
{
    if (event->error_code == BadAccess)
        g_grabFailed = 1;
    return 0;
}

KeySym keySym(X11Desktop::Key key)
{
    switch (key) {
    case X11Desktop::KeyF7:
        return XK_F7;
    case X11Desktop::KeyF8:
        return XK_F8;
    case X11Desktop::KeyF11:
        return XK_F11;
    }
    return NoSymbol;
}

// Caps Lock and Num Lock must not stop a hot key.
constexpr unsigned kIgnoredModifiers[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

X11Desktop::X11Desktop(QObject* parent) : QObject(parent)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        connectTo(nullptr);
}

X11Desktop::X11Desktop(const QByteArray& displayName, QObject* parent) : QObject(parent)
{
    connectTo(displayName.constData());
}

void X11Desktop::connectTo(const char* displayName)
{
    Display* connection = XOpenDisplay(displayName);
    if (!connection)
        return;
    m_display = connection;
    m_notifier = new QSocketNotifier(ConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11Desktop::~X11Desktop()
{
    if (!m_display)
        return;
    XCloseDisplay(display(m_display)); // releases every grab of this connection
}

bool X11Desktop::registerHotKey(int id, Modifier modifier, Key key)
{
    if (!m_display)
        return false;
    Display* d = display(m_display);
    const KeyCode code = XKeysymToKeycode(d, keySym(key));
    if (code == 0)
        return false;
    const unsigned modifiers = modifier == Alt ? Mod1Mask : 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    g_grabFailed = 0;
    for (unsigned ignored : kIgnoredModifiers)
        XGrabKey(d, code, modifiers | ignored, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    XSetErrorHandler(previous);
    // Events read while syncing wait in Xlib's queue, where the socket notifier cannot see them.
    if (XQLength(d) > 0)
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
    if (g_grabFailed)
        return false;
    m_keys[{code, modifiers}] = id;
    return true;
}

void X11Desktop::readEvents()
{
    Display* d = display(m_display);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != KeyPress)
            continue;
        const unsigned modifiers = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        const auto it = m_keys.find({event.xkey.keycode, modifiers});
        if (it != m_keys.end())
            emit hotKey(it->second);
    }
}

bool X11Desktop::click(int x, int y)
{
    if (!m_display)
        return false;
    Display* d = display(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor))
        return false;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    return true;
}

bool X11Desktop::confinePointer(const RECT*)
{
    // Confining the pointer needs a pointer grab on X, which would take the clicks away from
    // the output window it is meant for: not offered here.
    return false;
}
