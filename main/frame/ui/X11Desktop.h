#pragma once

#include "WinTypes.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

class QSocketNotifier;

// The desktop services the main frame needs from the X window system: global hot keys,
// simulated clicks and keeping the pointer inside a rectangle. It keeps a connection of its
// own to the display, so it works whatever Qt's platform plug-in does; it is available only
// when the application runs on xcb (not offscreen, not Wayland), and otherwise every call
// reports false. What it set up ends with the connection, at the latest when it is destroyed.
// GUI thread only.
class X11Desktop : public QObject
{
    Q_OBJECT
public:
    enum Modifier
    {
        NoModifier = 0,
        Alt = 1,
    };
    enum Key
    {
        KeyF7,
        KeyF8,
        KeyF11,
    };

    // Connects to the application's display when it runs on xcb.
    explicit X11Desktop(QObject* parent = nullptr);
    // Connects to the named display (":1"), whatever the application's platform.
    X11Desktop(const QByteArray& displayName, QObject* parent);
    ~X11Desktop() override;

    bool isAvailable() const { return m_display != nullptr; }
    // Grabs the key on the whole desktop; hotKey(id) follows each press. False when the
    // desktop is unavailable or another program holds the key.
    bool registerHotKey(int id, Modifier modifier, Key key);
    bool click(int x, int y);
    // Keeps the pointer inside `rect` (screen coordinates, right and bottom excluded), moving
    // it there first when it is outside; null frees it. A new rectangle replaces the old one.
    // Barriers on its edges stop the pointer; whatever still takes it out (a motion across a
    // corner, a warp, an absolute device) is followed by bringing it back inside. Clicks still
    // go to the windows under the pointer. False when the desktop cannot do it (no X display,
    // or an X server without pointer barriers).
    bool confinePointer(const RECT* rect);
    bool isPointerConfined() const { return !m_barriers.empty(); }

signals:
    void hotKey(int id);

private:
    void connectTo(const char* displayName);
    void readEvents();
    // Makes the requests and waits for the server's answer: true when one of them failed.
    template <typename Requests> bool runChecked(const Requests& requests);
    // Every wait for a reply (XSync, XQueryPointer, an extension's query) reads the events
    // before the reply into Xlib's queue, where the socket notifier cannot see them and nothing
    // more may come to wake it: each call that waited hands them on before it returns.
    void readQueuedEventsLater();
    bool setBarriers(const RECT* rect);
    bool hasPointerBarriers();
    void removeBarriers();
    // Hears of what may show the pointer outside the confinement: every motion of a pointing
    // device (XInput 2 raw motion, where the server has it), the pointer crossing the window it
    // is in or the desktop's background, and its motion over that background.
    void watchPointer(bool on);
    // Brings the pointer back inside the confinement when it is outside, and listens for it
    // leaving the window it is in now.
    void keepPointerInside();
    void watchLeaving(unsigned long window);

    void* m_display = nullptr;                           // Display*, owned
    QSocketNotifier* m_notifier = nullptr;               // child
    std::map<std::pair<unsigned, unsigned>, int> m_keys; // (key code, modifiers) -> id
    std::vector<unsigned long> m_barriers;               // XFixes pointer barriers of this connection
    RECT m_confinement{};                                // while barriers stand
    int m_inputOpcode = -1;                              // XInput 2's; -1 not asked yet, -2 none
    unsigned long m_leaving = 0;                         // the window whose leaving is heard
};
