#pragma once

// What the end-to-end runs on an X server ask of its screen, through a connection of their own.
// Include after the Qt and GoogleTest headers: Xlib defines macros (None, Bool, Status) that
// theirs use as names.

#include <QByteArray>
#include <QRect>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// Windows of the program under test come and go while a test looks at them; a query about one
// that has just gone is an expected answer, not a reason to end the test.
inline int ignoreVanishedWindows(Display*, XErrorEvent* error)
{
    return error->error_code == BadWindow ? 0 : 1;
}

// The first mapped top-level window of the screen whose attributes `match` accepts, or 0.
inline Window shownTopLevelWindow(Display* display,
                                  const std::function<bool(const XWindowAttributes&)>& match)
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
            match(attributes))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// A mapped top-level window of the screen at exactly `rect`, or 0.
inline Window windowAt(Display* display, const QRect& rect)
{
    return shownTopLevelWindow(
        display, [&rect](const XWindowAttributes& a) { return QRect(a.x, a.y, a.width, a.height) == rect; });
}

// A window's title: its _NET_WM_NAME (UTF-8), else its WM_NAME when that is plain text; empty
// when it has neither.
inline QByteArray windowTitle(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const auto& [property, type] :
         {std::pair<Atom, Atom>{XInternAtom(display, "_NET_WM_NAME", False), utf8},
          std::pair<Atom, Atom>{XA_WM_NAME, XA_STRING}}) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QByteArray title;
        if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count,
                               &after, &data) == Success &&
            actual == type && format == 8 && data)
            title = QByteArray(reinterpret_cast<const char*>(data), int(count));
        if (data)
            XFree(data);
        if (!title.isEmpty())
            return title;
    }
    return {};
}

// The first viewable window that `match` accepts among `windows` and below them (never below
// a window that is not viewable), or 0.
inline Window shownWindowBelow(Display* display, std::vector<Window> windows,
                               const std::function<bool(Window)>& match)
{
    while (!windows.empty()) {
        const Window window = windows.back();
        windows.pop_back();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        if (match(window))
            return window;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count))
            windows.insert(windows.end(), children, children + count);
        if (children)
            XFree(children);
    }
    return 0;
}

// The first viewable window titled `name` (UTF-8) anywhere on the screen, below a window
// manager's frames too, or 0; with `transientToo` false, none that is transient for another
// (a box or dialog).
inline Window windowNamed(Display* display, const char* name, bool transientToo = true)
{
    return shownWindowBelow(display, {DefaultRootWindow(display)}, [&](Window window) {
        Window owner = 0;
        return windowTitle(display, window) == name &&
               (transientToo || !XGetTransientForHint(display, window, &owner));
    });
}

// Where `window` is on the screen, whatever frame a window manager put it in.
inline QRect screenPlace(Display* display, Window window)
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0;
    int y = 0;
    if (!window || !XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}
