#pragma once

// The main program's menus and boxes on the tests' private X server, driven with the keyboard
// as an operator drives them. Include after the Qt and GoogleTest headers and the project's
// own: Xlib defines macros (None, Bool, Status) that theirs use as names.

#include "OptionStore.h"

#include "XvfbRunFixture.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <chrono>

// A desk whose server takes simulated input (XTEST); where it does not, the desk is not had.
class XvfbMenuDesk : public XvfbDesk
{
public:
    using XvfbDesk::XvfbDesk;

    Opened open(QString* why) override
    {
        const Opened opened = XvfbDesk::open(why);
        if (opened != Opened::Ready || hasXTest())
            return opened;
        *why = QStringLiteral("the X server has no XTEST extension");
        return Opened::Skipped;
    }

    // Reads or writes the run's options (its folder config/Tavisco) as the program keeps them.
    template <typename Access> void options(Access access)
    {
        OptionStore::setFolder(m_run.path(QStringLiteral("config/Tavisco")));
        access();
        OptionStore::setFolder(QString());
    }

    // The shown main frame (its title is the program's name, as the boxes' is: they are transient
    // for it), in a window manager's frame or not.
    Window frame() const { return windowNamed(m_x.get(), "Corvane", false); }
    // An open menu (override-redirect, it takes the keyboard while open). A window manager keeps
    // a window of its own off the screen.
    bool menuOpen() const
    {
        return shownTopLevelWindow(m_x.get(), [](const XWindowAttributes& a) {
                   return a.override_redirect && a.x + a.width > 0 && a.y + a.height > 0;
               }) != 0;
    }
    // The window a box or dialog just opened: the top of the stacking order.
    Window topWindow() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_x.get(), DefaultRootWindow(m_x.get()), &root, &parent, &children, &count))
            return 0;
        Window top = 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_x.get(), children[i], &a) && a.map_state == IsViewable &&
                !a.override_redirect)
                top = children[i];
        }
        if (children)
            XFree(children);
        return top;
    }
    // Gives `window` the keyboard, as clicking into it would.
    void focus(Window window)
    {
        XRaiseWindow(m_x.get(), window);
        XSetInputFocus(m_x.get(), window, RevertToParent, CurrentTime);
        XSync(m_x.get(), False);
    }
    void press(KeySym symbol, bool alt = false)
    {
        Display* x = m_x.get();
        const KeyCode code = XKeysymToKeycode(x, symbol);
        const bool shift = XkbKeycodeToKeysym(x, code, 0, 0) != symbol;
        const KeyCode altCode = XKeysymToKeycode(x, XK_Alt_L);
        const KeyCode shiftCode = XKeysymToKeycode(x, XK_Shift_L);
        if (alt)
            XTestFakeKeyEvent(x, altCode, True, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(x, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(x, shiftCode, False, CurrentTime);
        if (alt)
            XTestFakeKeyEvent(x, altCode, False, CurrentTime);
        XSync(x, False);
    }
    // Types printable ASCII text: the keysym of such a character is its code.
    void type(const QString& text)
    {
        for (const QChar c : text)
            press(KeySym(c.unicode()));
    }
    // Opens the frame's menu of mnemonic `menu` with Alt and chooses its item of mnemonic `item`.
    ::testing::AssertionResult choose(KeySym menu, KeySym item)
    {
        if (!m_run.waitFor([&] { return frame() != 0; }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the frame is not shown";
        focus(frame());
        press(menu, true);
        if (!m_run.waitFor([&] { return menuOpen(); }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the menu did not open";
        press(item);
        if (!m_run.waitFor([&] { return !menuOpen(); }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the menu did not close";
        return ::testing::AssertionSuccess();
    }
    // Waits for a box or dialog over the frame and gives it the keyboard.
    ::testing::AssertionResult focusNewWindow(Window before)
    {
        if (!m_run.waitFor([&] { return topWindow() != before && topWindow() != 0; },
                           std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "no box opened";
        focus(topWindow());
        return ::testing::AssertionSuccess();
    }
};

using XvfbMenuFixture = XvfbFixture<XvfbMenuDesk>;
