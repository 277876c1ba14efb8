// The main program plays an external-program window on the tests' private X server, from its
// start (the option that plays the program at start-up): every fresh start starts the window's
// program and shows its window inside the output window, the program's window follows when the
// output window's X11 window is made anew, and the close ends the program. Without a window
// manager and under one that reparents the windows it manages.
#include "ProgramFile.h"
#include "RWRegistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include "XvfbMenuFixture.h"

namespace {

const QString kProgram = QStringLiteral(PROGRAM_WINDOW_CLIENT);
const QRect kOutputPlace(100, 100, 300, 200);
constexpr int kStarts = 5;

class XvfbExternalProgram : public XvfbMenuFixture, public ::testing::WithParamInterface<bool>
{
protected:
    XvfbExternalProgram()
        : XvfbMenuFixture(ChildRun::Setup()
                              .mainProgramOnly()
                              .withFolders({QStringLiteral("config/Tavisco")})
                              .logging(kCorvaneInfo + QStringLiteral(";quillet.playback.info=true")))
    {
        m_withWindowManager = GetParam();
    }

    void SetUp() override
    {
        XvfbMenuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window's program inherits the main program's environment.
        m_run.setup().with(QStringLiteral("PROGRAM_WINDOW_MARKER"), marker());
    }

    QString marker() const { return m_run.path(QStringLiteral("started.txt")); }

    // A program of one page whose one window shows the test program.
    QString writeProgram() const
    {
        ProgramFileData data;
        data.rcScreen = RECT{kOutputPlace.left(), kOutputPlace.top(), kOutputPlace.right() + 1,
                             kOutputPlace.bottom() + 1};
        data.program.AddPage(0, RECT{0, 0, kOutputPlace.width(), kOutputPlace.height()}, 0);
        data.program.AddWindow(0, KindExternal, RECT{20, 10, 220, 110});
        data.program.AddItem(0, 0, KindExternal, kProgram);
        const QString path = m_run.path(QStringLiteral("show.pro"));
        int form = 0;
        EXPECT_TRUE(ProgramFile::Save(path, data, TimerSection::Saved, form));
        return path;
    }

    // The process ids of the program's starts so far, in order.
    QList<qint64> starts() const
    {
        QFile file(marker());
        QList<qint64> pids;
        if (!file.open(QIODevice::ReadOnly))
            return pids;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                pids.append(line.toLongLong());
        return pids;
    }

    // The process id recorded on a shown window inside the output window (below it, not the
    // output window itself, which carries the main program's); 0 when none shows there.
    qint64 shownInsideOutput() const
    {
        Display* x = m_x.get();
        const Window output = windowNamed(x, "LED");
        const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
        if (!output || pidAtom == 0)
            return 0;
        std::vector<Window> pending = children(output);
        while (!pending.empty()) {
            const Window window = pending.back();
            pending.pop_back();
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
                continue;
            if (const qint64 pid = recordedPid(window, pidAtom))
                return pid;
            const std::vector<Window> below = children(window);
            pending.insert(pending.end(), below.begin(), below.end());
        }
        return 0;
    }

    std::vector<Window> children(Window window) const
    {
        Window root = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(m_x.get(), window, &root, &parent, &list, &count) && list)
            result.assign(list, list + count);
        if (list)
            XFree(list);
        return result;
    }

    qint64 recordedPid(Window window, Atom pidAtom) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        qint64 pid = 0;
        if (XGetWindowProperty(m_x.get(), window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 32 && items == 1)
            pid = qint64(*reinterpret_cast<const unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    // Starts the main program on the test program's window, played at start-up, and waits for
    // the program to show; its process id, or 0.
    qint64 startShowing(const QString& program)
    {
        options([] { CRWRegistry::SetAutoPlayProgram(1); });
        const int before = starts().size();
        if (!m_run.start(QStringLiteral("corvane"), {program}))
            return 0;
        // The start-up play waits a second; a loaded machine takes longer still.
        if (!m_run.waitFor([&] { return starts().size() == before + 1; }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the window's program was not started\n" << m_run.output().toStdString();
            return 0;
        }
        const qint64 pid = starts().constLast();
        if (!m_run.waitFor([&] { return shownInsideOutput() == pid; }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the program's window does not show inside the output window\n"
                          << m_run.output().toStdString();
            return 0;
        }
        return pid;
    }

    // The output window's own menu (a right click beside the program's window), its first item:
    // stay on top, or no longer.
    ::testing::AssertionResult toggleStayingOnTop()
    {
        Display* x = m_x.get();
        const QPoint spot = kOutputPlace.topLeft() + QPoint(250, 150);
        XTestFakeMotionEvent(x, 0, spot.x(), spot.y(), CurrentTime);
        XTestFakeButtonEvent(x, 3, True, CurrentTime);
        XTestFakeButtonEvent(x, 3, False, CurrentTime);
        XSync(x, False);
        if (!m_run.waitFor([&] { return menuOpen(); }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the output window's menu did not open";
        press(XK_Down);
        press(XK_Return);
        if (!m_run.waitFor([&] { return !menuOpen(); }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the menu did not close";
        return ::testing::AssertionSuccess();
    }

    // Ended and reaped: no process of that number is left.
    static bool gone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }
};

TEST_P(XvfbExternalProgram, EveryStartThatPlaysAtStartUpStartsTheProgramAndShowsIt)
{
    const QString program = writeProgram();
    for (int run = 1; run <= kStarts && !HasFailure(); ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        const qint64 pid = startShowing(program);
        EXPECT_TRUE(m_run.terminate());
        EXPECT_TRUE(gone(pid)) << "the close left the program running";
    }
}

TEST_P(XvfbExternalProgram, TheProgramsWindowFollowsWhenTheOutputWindowIsMadeAnew)
{
    const qint64 pid = startShowing(writeProgram());
    ASSERT_GT(pid, 0);
    const Window before = windowNamed(m_x.get(), "LED");
    // Playing keeps the output window on top already; the second choice takes that away, and Qt
    // makes the window anew for it.
    ASSERT_TRUE(toggleStayingOnTop());
    ASSERT_TRUE(toggleStayingOnTop());
    EXPECT_TRUE(m_run.waitFor([&] {
        const Window now = windowNamed(m_x.get(), "LED");
        return now != 0 && now != before && shownInsideOutput() == pid;
    })) << "the program's window is not inside the new output window\n"
        << m_run.output().toStdString();
    EXPECT_EQ(starts().size(), 1) << "the program was started again";
    EXPECT_TRUE(m_run.terminate());
    EXPECT_TRUE(gone(pid)) << "the close left the program running";
}

INSTANTIATE_TEST_SUITE_P(, XvfbExternalProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

} // namespace
