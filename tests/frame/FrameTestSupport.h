#pragma once

#include "Clock.h"
#include "FrameController.h"
#include "FrameOutput.h"
#include "FrameWindow.h"
#include "PowerCommands.h"
#include "ProgramHolderView.h"
#include "RelayProtocol.h"
#include "ScriptedPrompter.h"
#include "TaviscoApp.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A frame window that records what the frame's logic asks of it.
class RecordingWindow final : public FrameWindow
{
public:
    void setPaneText(int pane, const QString& text) override { panes[pane] = text; }
    // The welcome box is modal: what happens while it is open, before the operator closes it.
    void showWelcome(const QString& text, const QString& caption) override
    {
        events.push_back("welcome " + text + " / " + caption);
        if (whileWelcomeOpen)
            whileWelcomeOpen();
    }
    void showNotice(const QString& text, const QString& caption) override
    {
        events.push_back("notice " + text + " / " + caption);
    }
    void closeWindowTitled(const QString& title) override { events.push_back("close window " + title); }
    bool addTrayIcon(const QString& tip) override
    {
        events.push_back(trayAvailable ? "tray " + tip : QStringLiteral("no tray"));
        return trayAvailable;
    }
    void removeTrayIcon() override { events.push_back("tray removed"); }
    void showNormalFrame() override { events.push_back("show normal"); }
    void showFullFrame(bool full) override { events.push_back(full ? "full" : "compact"); }
    void postClose() override { ++closePosts; }
    RECT frameRect() const override { return frame; }
    RECT desktopRect() const override { return RECT{0, 0, 1920, 1080}; }
    bool simulateClick(int x, int y) override
    {
        events.push_back(QStringLiteral("click %1,%2").arg(x).arg(y));
        return true;
    }
    bool clipCursor(const RECT*) override { return false; }

    QString panes[3];
    QStringList events;
    bool trayAvailable = true; // the desktop has a tray for the icon
    std::function<void()> whileWelcomeOpen;
    int closePosts = 0;
    RECT frame{10, 20, 605, 488};
};

// An output window with a settable rectangle.
class FakeOutput final : public FrameOutput
{
public:
    RECT screenRect() const override { return screen; }
    RECT storedRect() const override { return stored; }
    BOOL childTop() const override { return 1; }
    BOOL childMouseMove() const override { return 0; }
    void setFollowMouse(bool) override {}
    void killTimers() override { ++timerKills; }
    void resetAfterDiscard() override { ++resets; }
    void refresh() override { ++refreshes; }

    RECT screen{0, 0, 128, 64};
    RECT stored{0, 0, 128, 64};
    int timerKills = 0;
    int resets = 0;
    int refreshes = 0;
};

// Power commands that only count.
class RecordingPower final : public PowerCommands
{
public:
    bool shutdown(QString*) override
    {
        ++shutdowns;
        return true;
    }
    bool restart(QString*) override
    {
        ++restarts;
        return true;
    }
    int shutdowns = 0;
    int restarts = 0;
};

// A program folder with the stand-in sending library and the language files, its own option
// store, instance folder and library trace, a scripted prompter, a simulated clock, and the
// application started on it with a frame controller around a recording window.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application (and loads the library) with the arguments `commandLine` and
    // creates the controller.
    void start(bool create = true, const QStringList& commandLine = {});
    // Ends the controller and the application, keeping the folders.
    void stop();

    QString folder() const { return m_dir->path() + QStringLiteral("/bin/"); }
    QString instanceFolder() const { return m_dir->path() + QStringLiteral("/run"); }
    // The library calls traced so far as "function argument" (argument "-" when none).
    QStringList trace() const;
    void writeFile(const QString& path, const QByteArray& contents) const;
    // Writes chl.cfg with one zone of `channels` channels of `points` points each, and has the
    // frame load it.
    void loadChannels(int channels, int points = 0);
    QByteArray readFile(const QString& path) const;
    // Sends one request to the application's instance socket from another thread, as an outside
    // sender does, while this thread serves the socket; nothing when no reply came.
    std::optional<RelayProtocol::Reply> relay(std::uint32_t message, std::uint32_t wParam,
                                              std::uint32_t lParam);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    SimulatedClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(11, 59, 0))};
    RecordingWindow m_window;
    FakeOutput m_output;
    ProgramHolderView m_view;
    RecordingPower m_power;
    std::unique_ptr<MainFrameFactory> m_factory;
    std::unique_ptr<CTaviscoApp> m_app;
    std::unique_ptr<FrameController> m_frame;
    QByteArray m_oldTrace;
    QByteArray m_oldConfig;
};

// Seconds since 1970 of today's `time` on the simulated clock's date, local time.
std::int64_t secondsAt(const QTime& time);
