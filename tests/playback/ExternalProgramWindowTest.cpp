// External-program windows on a private X server: the program started for the item shows
// its window inside the playback window with the margins cut off, played again it stays,
// another program replaces it, and Stop and destruction end it; when the output window's X11
// window is made anew, the program's window follows into the new one. A window that does not
// name its process is found by the process that made it, and never another process's. The
// screen is read back.
#include "ChildProcess.h"
#include "ControlObject.h"
#include "ExternalProgram.h"
#include "PrivateXServer.h"
#include "ProgramWindowPattern.h"
#include "ShowTextDlg.h"
#include "ThreadMessages.h"
#include "WindowHost.h"
#include "X11ProgramEmbedder.h"
#include "XcbConnection.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

const QString kProgramA = QStringLiteral(PROGRAM_WINDOW_CLIENT_A);
const QString kProgramB = QStringLiteral(PROGRAM_WINDOW_CLIENT_B);
constexpr std::uint32_t kBlueA = PROGRAM_BLUE_A;
constexpr std::uint32_t kBlueB = PROGRAM_BLUE_B;
const QRect kOutput(40, 30, 500, 400); // the output window on the screen
constexpr std::uint32_t kOutputColour = 0x202020;
constexpr RECT kItem{20, 10, 220, 110}; // 200 x 100 in the output window
constexpr RECT kMargins{10, 20, 30, 40};

// The test programs' windows by the title that names their process ("program window <pid>"),
// through a connection of the test's own: what the embedder itself never reads.
class TitledWindows
{
public:
    explicit TitledWindows(const QByteArray& display) : m_connection(XcbConnection::open(display)) {}

    // The first window under `ancestor` (itself included) whose title names a process; that
    // process, or 0.
    qint64 processUnder(std::uint32_t ancestor) { return titledUnder(ancestor).second; }
    // The window titled for process `pid` anywhere on the screen, or 0.
    std::uint32_t windowOf(qint64 pid)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        return titledUnder(root, pid).first;
    }
    // Puts `window` at the bottom of its siblings: first in the screen's order, and under the
    // output window.
    void lower(std::uint32_t window)
    {
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(m_connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        std::free(
            xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

private:
    template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    // The first window under `ancestor` titled for `pid` (any process when 0), and its process.
    std::pair<std::uint32_t, qint64> titledUnder(std::uint32_t ancestor, qint64 pid = 0)
    {
        xcb_connection_t* c = m_connection.get();
        const QByteArray prefix("program window ");
        std::vector<xcb_window_t> pending{ancestor};
        while (!pending.empty()) {
            const xcb_window_t window = pending.back();
            pending.pop_back();
            Owned<xcb_get_property_reply_t> name(
                xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr),
                &std::free);
            const QByteArray title =
                name ? QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                                  xcb_get_property_value_length(name.get()))
                     : QByteArray();
            const qint64 named = title.startsWith(prefix) ? title.mid(prefix.size()).toLongLong() : 0;
            if (named > 0 && (pid == 0 || named == pid))
                return {window, named};
            Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                               &std::free);
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                pending.insert(pending.end(), children,
                               children + xcb_query_tree_children_length(tree.get()));
            }
        }
        return {0, 0};
    }

    XcbConnection m_connection;
};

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
        namesTheirProcess(true);
    }

    // Whether the test programs started from now on name their process on their window, as
    // toolkits do, or name none, as programs of the X toolkit do. They inherit the variable.
    static void namesTheirProcess(bool names)
    {
        if (names)
            qunsetenv("PROGRAM_WINDOW_WITHOUT_PID");
        else
            qputenv("PROGRAM_WINDOW_WITHOUT_PID", "1");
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

// Programs of the X toolkit (xmessage) name no process on their window: the server tells which
// process made it. Another process's window that names none either is never taken, though it
// lies first in the screen's order.
TEST_F(ExternalProgramWindow, ShowsAWindowThatNamesNoProcessAndNoOtherProcesssWindow)
{
    namesTheirProcess(false);
    TitledWindows titled(m_server.name());
    QString error;
    std::unique_ptr<ChildProcess> other = ChildProcess::start(kProgramB, {}, &error);
    ASSERT_TRUE(other) << error.toStdString();
    std::uint32_t otherWindow = 0;
    ASSERT_TRUE(runUntil([&] { return (otherWindow = titled.windowOf(other->processId())) != 0; }));
    titled.lower(otherWindow);

    CControlObject control;
    ASSERT_EQ(control.CreateOneControl(m_output->handle(), currentThreadId(), record(kProgramA)), 1);
    control.Play(record(kProgramA));
    ASSERT_TRUE(runUntil([&] { return showsProgram(kItem, kBlueA); }))
        << "the window that names no process did not appear";
    EXPECT_EQ(shownProcess(), 0) << "the shown window names its process";
    const qint64 pid = titled.processUnder(m_outputWindow);
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, other->processId());
    // The other window stays on the desktop, outside the output window.
    EXPECT_EQ(m_server.grab(QRect(0, 0, 1, 1)).pixel(0, 0) & 0xFFFFFFu, programWindowPixel(0, 0, kBlueB));

    control.Stop();
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(other->isRunning());
    other->kill();
    EXPECT_TRUE(other->waitForExit(std::chrono::seconds(30)));
}

// Without a window manager the screen's windows are searched; a window manager's client list
// is taken as it stands. The program's window is found whether it names its process or not,
// and none for a process without a window, beside windows of other processes that name none.
TEST_F(ExternalProgramWindow, FindsTheProgramsWindowAmongTheScreensWindowsOrAWindowManagersList)
{
    QString why;
    std::unique_ptr<X11ProgramEmbedder> embedder = X11ProgramEmbedder::connect(&why);
    ASSERT_TRUE(embedder) << why.toStdString();
    ASSERT_TRUE(embedder->knowsWindowMakers()) << "the tests' X server tells no window's maker";
    TitledWindows titled(m_server.name());
    QString error;
    std::unique_ptr<ChildProcess> windowless =
        ChildProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, &error);
    ASSERT_TRUE(windowless) << error.toStdString();
    // Another program that names no process.
    namesTheirProcess(false);
    std::unique_ptr<ChildProcess> other = ChildProcess::start(kProgramB, {}, &error);
    ASSERT_TRUE(other) << error.toStdString();
    std::uint32_t otherWindow = 0;
    ASSERT_TRUE(runUntil([&] { return (otherWindow = titled.windowOf(other->processId())) != 0; }));

    // One program whose window names its process, one whose window names none.
    std::unique_ptr<ChildProcess> programs[2];
    std::uint32_t windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        namesTheirProcess(i == 0);
        programs[i] = ChildProcess::start(kProgramA, {}, &error);
        ASSERT_TRUE(programs[i]) << error.toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the window names its process" : "the window names no process");
        const qint64 pid = programs[i]->processId();
        ASSERT_TRUE(runUntil([&] { return (windows[i] = titled.windowOf(pid)) != 0; }));
        EXPECT_TRUE(runUntil([&] { return embedder->findWindow(pid) == windows[i]; }));
    }
    EXPECT_EQ(embedder->findWindow(windowless->processId()), 0u);

    m_server.setClientList({m_outputWindow, otherWindow});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(embedder->findWindow(programs[i]->processId()), 0u) << i;
    m_server.setClientList({m_outputWindow, otherWindow, windows[0], windows[1]});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(embedder->findWindow(programs[i]->processId()), windows[i]) << i;
    EXPECT_EQ(embedder->findWindow(windowless->processId()), 0u);

    for (ChildProcess* process : {programs[0].get(), programs[1].get(), other.get(), windowless.get()}) {
        process->kill();
        EXPECT_TRUE(process->waitForExit(std::chrono::seconds(30)));
    }
}

} // namespace
