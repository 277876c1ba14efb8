#include "X11Desktop.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

// Requests report their failures asynchronously, as errors (XGrabKey a key that another
// client holds); the first one since the last sync is kept here.
int g_firstError = 0;
int recordError(Display*, XErrorEvent* event)
{
    if (g_firstError == 0)
        g_firstError = event->error_code;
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
    const bool failed = runChecked([&] {
        for (unsigned ignored : kIgnoredModifiers)
            XGrabKey(d, code, modifiers | ignored, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    });
    readQueuedEventsLater();
    if (failed)
        return false;
    m_keys[{code, modifiers}] = id;
    return true;
}

template <typename Requests> bool X11Desktop::runChecked(const Requests& requests)
{
    Display* d = display(m_display);
    XErrorHandler previous = XSetErrorHandler(recordError);
    g_firstError = 0;
    requests();
    XSync(d, False);
    XSetErrorHandler(previous);
    return g_firstError != 0;
}

void X11Desktop::readQueuedEventsLater()
{
    if (XQLength(display(m_display)) > 0)
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11Desktop::readEvents()
{
    Display* d = display(m_display);
    bool pointerMoved = false;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == GenericEvent || event.type == MotionNotify || event.type == EnterNotify ||
            event.type == LeaveNotify)
            pointerMoved = true;
        if (event.type != KeyPress)
            continue;
        const unsigned modifiers = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        const auto it = m_keys.find({event.xkey.keycode, modifiers});
        if (it != m_keys.end())
            emit hotKey(it->second);
    }
    // One look at where the pointer is for everything read: a mouse moves in many small steps.
    if (pointerMoved && isPointerConfined()) {
        keepPointerInside();
        readQueuedEventsLater();
    }
}

bool X11Desktop::click(int x, int y)
{
    if (!m_display)
        return false;
    Display* d = display(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool hasTest = XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor);
    readQueuedEventsLater();
    if (!hasTest)
        return false;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    return true;
}

bool X11Desktop::hasPointerBarriers()
{
    // Pointer barriers came with version 5 of the XFixes extension.
    Display* d = display(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(d, &eventBase, &errorBase) && XFixesQueryVersion(d, &major, &minor) &&
           major >= 5;
}

void X11Desktop::removeBarriers()
{
    for (const unsigned long barrier : m_barriers)
        XFixesDestroyPointerBarrier(display(m_display), barrier);
    m_barriers.clear();
    watchPointer(false);
}

void X11Desktop::watchPointer(bool on)
{
    Display* d = display(m_display);
    const Window root = DefaultRootWindow(d);
    if (m_inputOpcode < 0) {
        int event = 0, error = 0, major = 2, minor = 0;
        if (!XQueryExtension(d, "XInputExtension", &m_inputOpcode, &event, &error) ||
            XIQueryVersion(d, &major, &minor) != Success)
            m_inputOpcode = -2; // raw motion is not heard; the crossings still are
    }
    if (m_inputOpcode >= 0) {
        // Raw motion reaches the root window's listeners wherever the pointer is and whoever
        // else listens: the windows under it cannot take it first.
        unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
        if (on)
            XISetMask(bits, XI_RawMotion);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(d, root, &mask, 1);
    }
    XSelectInput(d, root, on ? PointerMotionMask | EnterWindowMask | LeaveWindowMask : NoEventMask);
    if (!on)
        watchLeaving(0);
}

void X11Desktop::watchLeaving(unsigned long window)
{
    if (window == m_leaving)
        return;
    Display* d = display(m_display);
    const unsigned long before = m_leaving;
    m_leaving = window;
    // Either window may be gone already: a failure here is no failure of the watch.
    runChecked([&] {
        if (before)
            XSelectInput(d, before, NoEventMask);
        if (window)
            XSelectInput(d, window, LeaveWindowMask);
    });
}

void X11Desktop::keepPointerInside()
{
    Display* d = display(m_display);
    const Window root = DefaultRootWindow(d);
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(d, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &buttons))
        return; // on another screen
    const RECT& r = m_confinement;
    const int insideX = std::clamp(x, int(r.left), int(r.right) - 1);
    const int insideY = std::clamp(y, int(r.top), int(r.bottom) - 1);
    if (insideX != x || insideY != y) {
        XWarpPointer(d, None, root, 0, 0, 0, 0, insideX, insideY);
        XQueryPointer(d, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &buttons);
    }
    // A warp or an absolute device takes the pointer out of the window it is in without a
    // motion the root window hears.
    watchLeaving(child);
    XFlush(d);
}

bool X11Desktop::confinePointer(const RECT* rect)
{
    if (!m_display)
        return false;
    const bool done = setBarriers(rect);
    readQueuedEventsLater();
    return done;
}

bool X11Desktop::setBarriers(const RECT* rect)
{
    Display* d = display(m_display);
    if (!rect) {
        removeBarriers();
        XFlush(d);
        return true;
    }
    // A pointer grab confined to a window would take the clicks away from the window it is
    // meant for; barriers on the rectangle's edges only stop the pointer crossing them.
    if (rect->right <= rect->left || rect->bottom <= rect->top || !hasPointerBarriers())
        return false;
    removeBarriers();
    const Window root = DefaultRootWindow(d);
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const bool failed = runChecked([&] {
        // No direction passes; the server holds the pointer on a left or top barrier and one
        // pixel before a right or bottom one, so it stays within left..right-1, top..bottom-1.
        const int edges[4][4] = {{l, t, l, b}, {r, t, r, b}, {l, t, r, t}, {l, b, r, b}};
        for (const auto& e : edges)
            m_barriers.push_back(XFixesCreatePointerBarrier(d, root, e[0], e[1], e[2], e[3], 0, 0, nullptr));
    });
    if (failed) {
        removeBarriers();
        XFlush(d);
        return false;
    }
    // The barriers keep the pointer only where it is: one outside is brought inside.
    m_confinement = *rect;
    watchPointer(true);
    keepPointerInside();
    return true;
}
