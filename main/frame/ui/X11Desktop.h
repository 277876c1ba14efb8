#pragma once

#include "WinTypes.h"

#include <QObject>

#include <map>
#include <utility>

class QSocketNotifier;

// The desktop services the main frame needs from the X window system: global hot keys,
// and simulated clicks. It keeps a connection of its own to the
// display, so it works whatever Qt's platform plug-in does; it is available only when the
// application runs on xcb (not offscreen, not Wayland), and otherwise every call reports
// false. GUI thread only.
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
    // Keeps the pointer inside `rect`; null frees it. Not offered on X (always false).
    bool confinePointer(const RECT* rect);

signals:
    void hotKey(int id);

private:
    void connectTo(const char* displayName);
    void readEvents();

    void* m_display = nullptr;                           // Display*, owned
    QSocketNotifier* m_notifier = nullptr;               // child
    std::map<std::pair<unsigned, unsigned>, int> m_keys; // (key code, modifiers) -> id
};
