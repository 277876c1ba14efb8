// External-program windows on a private X server: the program started for the item shows
// its window inside the playback window with the margins cut off, played again it stays,
// another program replaces it, and Stop and destruction end it; when the output window's X11
// window is made anew, the program's window follows into the new one. The screen is read back.
#include "ChildProcess.h"
#include "ControlObject.h"
#include "ExternalProgram.h"
#include "PrivateXServer.h"
#include "ProgramWindowPattern.h"
#include "ShowTextDlg.h"
#include "ThreadMessages.h"
#include "WindowHost.h"
#include "X11ProgramEmbedder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>

namespace {

const QString kProgramA = QStringLiteral(PROGRAM_WINDOW_CLIENT_A);
const QString kProgramB = QStringLiteral(PROGRAM_WINDOW_CLIENT_B);
constexpr std::uint32_t kBlueA = PROGRAM_BLUE_A;
constexpr std::uint32_t kBlueB = PROGRAM_BLUE_B;
const QRect kOutput(40, 30, 500, 400); // the output window on the screen
constexpr std::uint32_t kOutputColour = 0x202020;
constexpr RECT kItem{20, 10, 220, 110}; // 200 x 100 in the output window
constexpr RECT kMargins{10, 20, 30, 40};

class ExternalProgramWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!m_server.start(QSize(640, 480), &why))
            GTEST_SKIP() << why.toStdString();
        m_display = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_server.name()); // the programs and the playback library use it
        m_outputWindow = m_server.showColour(kOutput, kOutputColour);
        m_output = WindowHost::create(kOutput.size());
        m_output->nativeWindow().publish(m_outputWindow);
    }

    void TearDown() override
    {
        if (m_output)
            m_output->close();
        qputenv("DISPLAY", m_display);
    }

    static WINDOWATTRIBUTE record(const QString& program, const RECT& rect = kItem)
    {
        WINDOWATTRIBUTE attribute{};
        attribute.rcWindow = rect;
        attribute.nKind = PlayerKind::Program;
        attribute.textBlock.rcContent = kMargins;
        for (int i = 0; i < program.size() && i < kPlayPathLength - 1; ++i)
            attribute.textBlock.szFile[i] = char16_t(program.at(i).unicode());
        return attribute;
    }

    // Runs this thread's messages (the playback window's timers) until `done` holds.
    static bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Message message;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (getMessage(message, std::chrono::milliseconds(20)) == GetResult::Message)
                dispatchMessage(message);
        }
        return true;
    }

    static QRect onScreen(const RECT& rect)
    {
        return QRect(kOutput.x() + rect.left, kOutput.y() + rect.top, rect.width(), rect.height());
    }

    // The program's window fills the rectangle from its margins' corner on, and the output
    // window shows right around it.
    bool showsProgram(const RECT& rect, std::uint32_t blue)
    {
        const QImage shown = m_server.grab(onScreen(rect).adjusted(-1, -1, 1, 1));
        const int w = rect.width();
        const int h = rect.height();
        const QPoint inside[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {57, 33}};
        for (const QPoint& p : inside)
            if ((shown.pixel(p.x() + 1, p.y() + 1) & 0xFFFFFFu) !=
                programWindowPixel(kMargins.left + p.x(), kMargins.top + p.y(), blue))
                return false;
        const QPoint around[] = {{0, 1}, {w + 1, 1}, {1, 0}, {1, h + 1}};
        for (const QPoint& p : around)
            if ((shown.pixel(p) & 0xFFFFFFu) != kOutputColour)
                return false;
        return true;
    }

    bool showsOutputOnly(const RECT& rect)
    {
        const QImage shown = m_server.grab(onScreen(rect));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) != kOutputColour)
                    return false;
        return true;
    }

    qint64 shownProcess() { return m_server.processIdUnder(m_outputWindow); }

    // The output window's X11 window destroyed and a new one published in its place.
    void replaceOutputWindow()
    {
        m_server.destroyWindow(m_outputWindow);
        m_outputWindow = m_server.showColour(kOutput, kOutputColour);
        m_output->nativeWindow().publish(m_outputWindow);
    }

    // Ended and reaped: no process of that number is left.
    static bool gone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }

    PrivateXServer m_server;
    QByteArray m_display;
    std::uint32_t m_outputWindow = 0;
    std::shared_ptr<WindowHost> m_output;
};

TEST_F(ExternalProgramWindow, ShowsTheProgramCutByItsMarginsKeepsReplacesAndStopsIt)
{
    CControlObject control;
    ASSERT_EQ(control.CreateOneControl(m_output->handle(), currentThreadId(), record(kProgramA)), 1);
    control.Play(record(kProgramA));
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueA); }))
        << "the program's window did not appear";
    const qint64 first = shownProcess();
    ASSERT_GT(first, 0);

    // Played again, the same program keeps running; its window follows the playback window.
    control.Play(record(kProgramA));
    EXPECT_EQ(shownProcess(), first);
    const RECT moved{60, 50, 260, 150};
    control.MovePlayWindow(moved);
    EXPECT_TRUE(runUntil([&] { return showsProgram(moved, kBlueA); }))
        << "the window did not follow the move";
    EXPECT_EQ(shownProcess(), first);

    // Another program replaces it: the first has ended by the time Play returns.
    control.Play(record(kProgramB));
    EXPECT_TRUE(gone(first));
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueB); }))
        << "the second program's window did not appear";
    const qint64 second = shownProcess();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);

    control.Stop();
    EXPECT_TRUE(gone(second));
    EXPECT_TRUE(runUntil([&] { return showsOutputOnly(kItem); })) << "something stayed after Stop";
}

TEST_F(ExternalProgramWindow, DestroyingTheControlEndsTheProgram)
{
    qint64 pid = 0;
    {
        CControlObject control;
        ASSERT_EQ(control.CreateOneControl(m_output->handle(), currentThreadId(), record(kProgramB)), 1);
        control.Play(record(kProgramB));
        ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueB); }));
        pid = shownProcess();
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(runUntil([&] { return showsOutputOnly(kItem); }));
}

// The output window's X11 window made anew, as Qt does when its stacking flags change: the
// old one is withdrawn (and then destroyed), a new one published in its place.
TEST_F(ExternalProgramWindow, TheProgramsWindowFollowsIntoTheOutputWindowMadeAnew)
{
    CControlObject control;
    ASSERT_EQ(control.CreateOneControl(m_output->handle(), currentThreadId(), record(kProgramA)), 1);
    control.Play(record(kProgramA));
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueA); }));
    const qint64 pid = shownProcess();
    ASSERT_GT(pid, 0);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        m_output->nativeWindow().withdraw();
        // Left before the old window goes, the program's window survives its destruction.
        replaceOutputWindow();
        EXPECT_TRUE(runUntil([&] { return shownProcess() == pid && showsProgram(kItem, kBlueA); }))
            << "the program's window did not follow into the new output window";
    }
    EXPECT_FALSE(gone(pid)) << "the program was ended";
    control.Stop();
    EXPECT_TRUE(gone(pid));
}

TEST_F(ExternalProgramWindow, AProgramFoundWhileTheOutputWindowIsMadeAnewShowsInTheNewOne)
{
    const QRect rect(kItem.left, kItem.top, kItem.width(), kItem.height());
    std::unique_ptr<CShowTextDlg> window = CShowTextDlg::create(m_output->handle(), rect);
    ASSERT_TRUE(window);
    window->SetExternalProgramMode(true);
    window->SetProgram(kProgramB);
    window->SetProgramMargins(kMargins);
    m_output->nativeWindow().withdraw();
    window->SetEffect(rect, WINDOWEFFECTBLOCK{});
    window->StartEffect();
    const ExternalProgram& program = *window->program();
    ASSERT_TRUE(runUntil([&] { return !program.isSearching(); })) << "the program's window was not found";
    EXPECT_GT(program.processId(), 0);
    EXPECT_FALSE(program.isShown()) << "shown while there is no output window to show it in";

    replaceOutputWindow();
    EXPECT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueB); }))
        << "the program's window does not show in the new output window";
    EXPECT_EQ(shownProcess(), program.processId());
}

// A window that went away without being withdrawn took the program's window with it: the
// program starts again into the new one.
TEST_F(ExternalProgramWindow, AProgramWhoseWindowWentWithTheOldOutputWindowStartsAgain)
{
    CControlObject control;
    ASSERT_EQ(control.CreateOneControl(m_output->handle(), currentThreadId(), record(kProgramA)), 1);
    control.Play(record(kProgramA));
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueA); }));
    const qint64 first = shownProcess();
    ASSERT_GT(first, 0);

    replaceOutputWindow();
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueA); }))
        << "the program did not show in the new output window";
    EXPECT_NE(shownProcess(), first);
    EXPECT_TRUE(gone(first));
}

TEST_F(ExternalProgramWindow, FindsTheWindowThroughTheClientListWhereAWindowManagerKeepsOne)
{
    QString error;
    std::unique_ptr<ChildProcess> program = ChildProcess::start(kProgramA, {}, &error);
    ASSERT_TRUE(program) << error.toStdString();
    QString why;
    std::unique_ptr<X11ProgramEmbedder> embedder = X11ProgramEmbedder::connect(&why);
    ASSERT_TRUE(embedder) << why.toStdString();
    // Without a client list the screen's windows are searched.
    std::uint32_t window = 0;
    ASSERT_TRUE(runUntil([&] { return (window = embedder->findWindow(program->processId())) != 0; }));
    // A window manager's list is taken as it stands.
    m_server.setClientList({m_outputWindow});
    EXPECT_EQ(embedder->findWindow(program->processId()), 0u);
    m_server.setClientList({m_outputWindow, window});
    EXPECT_EQ(embedder->findWindow(program->processId()), window);
    program->kill();
    EXPECT_TRUE(program->waitForExit(std::chrono::seconds(30)));
}

} // namespace
