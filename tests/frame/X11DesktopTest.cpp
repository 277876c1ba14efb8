#include "X11Desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <vector>

namespace {

// A virtual X server of the test's own; it reports its display number once it accepts clients.
class VirtualDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/Xvfb")).isExecutable())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("/usr/bin/Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
        ASSERT_TRUE(m_server.waitForStarted(30000));
        QByteArray number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!number.contains('\n') && std::chrono::steady_clock::now() < deadline &&
               m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(1000);
            number += m_server.readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb reported no display";
        m_name = ':' + number.trimmed();
        m_sender = XOpenDisplay(m_name.constData());
        ASSERT_NE(m_sender, nullptr);
    }

    void TearDown() override
    {
        if (m_sender)
            XCloseDisplay(m_sender);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(30000))
                m_server.kill();
        }
    }

    // Presses and releases `key` (with Alt when asked), as a keyboard would.
    void press(KeySym key, bool alt = false)
    {
        const KeyCode altCode = XKeysymToKeycode(m_sender, XK_Alt_L);
        if (alt)
            XTestFakeKeyEvent(m_sender, altCode, True, CurrentTime);
        XTestFakeKeyEvent(m_sender, XKeysymToKeycode(m_sender, key), True, CurrentTime);
        XTestFakeKeyEvent(m_sender, XKeysymToKeycode(m_sender, key), False, CurrentTime);
        if (alt)
            XTestFakeKeyEvent(m_sender, altCode, False, CurrentTime);
        XFlush(m_sender);
    }

    // Handles events until `count` hot keys came or a generous deadline passed.
    void waitForHotKeys(const std::vector<int>& received, std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }

    QProcess m_server;
    QByteArray m_name;
    Display* m_sender = nullptr;
};

TEST_F(VirtualDisplay, HotKeysArriveFromTheWholeDesktop)
{
    X11Desktop desktop(m_name, nullptr);
    ASSERT_TRUE(desktop.isAvailable());
    std::vector<int> received;
    QObject::connect(&desktop, &X11Desktop::hotKey, [&](int id) { received.push_back(id); });
    ASSERT_TRUE(desktop.registerHotKey(9999, X11Desktop::NoModifier, X11Desktop::KeyF11));
    ASSERT_TRUE(desktop.registerHotKey(7777, X11Desktop::Alt, X11Desktop::KeyF7));
    ASSERT_TRUE(desktop.registerHotKey(8888, X11Desktop::Alt, X11Desktop::KeyF8));

    press(XK_F7); // without Alt: not a hot key
    press(XK_F11);
    press(XK_F7, true);
    press(XK_F8, true);
    waitForHotKeys(received, 3);
    EXPECT_EQ(received, (std::vector<int>{9999, 7777, 8888}));
    EXPECT_TRUE(desktop.click(10, 10));

    // A second program cannot take keys that are held.
    X11Desktop other(m_name, nullptr);
    EXPECT_FALSE(other.registerHotKey(1, X11Desktop::NoModifier, X11Desktop::KeyF11));
}

// A key that comes while the desktop waits for a reply is read with the reply, into Xlib's
// queue; nothing more comes on the socket after it, and it is still heard.
TEST_F(VirtualDisplay, AHotKeyReadWithAReplyIsHeard)
{
    X11Desktop desktop(m_name, nullptr);
    ASSERT_TRUE(desktop.isAvailable());
    std::vector<int> received;
    QObject::connect(&desktop, &X11Desktop::hotKey, [&](int id) { received.push_back(id); });
    ASSERT_TRUE(desktop.registerHotKey(8888, X11Desktop::Alt, X11Desktop::KeyF8));
    QCoreApplication::processEvents();

    press(XK_F8, true);
    XSync(m_sender, False); // the key event is queued for the desktop before its next reply
    // Freeing a pointer that is not held asks the server about its input extension.
    EXPECT_TRUE(desktop.confinePointer(nullptr));
    waitForHotKeys(received, 1);
    EXPECT_EQ(received, std::vector<int>{8888});
}

TEST(X11DesktopOffscreen, ReportsItselfUnavailable)
{
    X11Desktop desktop;
    EXPECT_FALSE(desktop.isAvailable());
    EXPECT_FALSE(desktop.registerHotKey(9999, X11Desktop::NoModifier, X11Desktop::KeyF11));
    EXPECT_FALSE(desktop.click(1, 1));
}

} // namespace
