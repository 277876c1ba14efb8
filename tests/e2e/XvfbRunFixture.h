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

// A test's runs shown on an X server of its own (one screen of `screen`, no tray, and a window
// manager only where the test asks for one), with a connection of the test's own to it. The test
// is skipped where no server can start.
class XvfbRunFixture : public ::testing::Test
{
protected:
    explicit XvfbRunFixture(ChildRun::Setup setup, QSize screen = QSize(1280, 1024))
        : m_run(std::move(setup)), m_screen(screen)
    {
    }

    void SetUp() override
    {
        QString why;
        if (!m_server.start(m_screen, &why))
            GTEST_SKIP() << "no private X server: " << why.toStdString();
        if (m_withWindowManager) {
            ASSERT_TRUE(m_server.startWindowManager(&why)) << why.toStdString();
        }
        m_x.reset(XOpenDisplay(m_server.name().constData()));
        ASSERT_TRUE(m_x);
        XSetErrorHandler(ignoreVanishedWindows);
        m_run.setup().onDisplay(m_server.name());
        ASSERT_TRUE(m_run.prepare());
    }

    // Whether the server takes simulated input (XTEST): keys, pointer moves and clicks.
    bool hasXTest() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_x.get(), &event, &error, &major, &minor);
    }

    bool m_withWindowManager = false; // set before SetUp
    PrivateXServer m_server;
    DisplayConnection m_x;
    ChildRun m_run;

private:
    QSize m_screen;
};
