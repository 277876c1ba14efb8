// The main program plays an external-program window on the tests' private X server, from its
// start (the option that plays the program at start-up): every fresh start starts the window's
// program and shows its window inside the output window, the program's window follows when the
// output window's X11 window is made anew, and the close ends the program. A program of the X
// toolkit (xmessage), whose window does not name its process, shows there too, and a window of
// another such program never does. Without a window manager and under one that reparents the
// windows it manages.
#include "ChildProcess.h"
#include "ProgramFile.h"
#include "RWRegistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "XvfbMenuFixture.h"

namespace {

const QString kProgram = QStringLiteral(PROGRAM_WINDOW_CLIENT);
const QString kXmessage = QStringLiteral("/usr/bin/xmessage");
const QRect kOutputPlace(100, 100, 300, 200);
constexpr int kStarts = 5;
// The titles of the X toolkit program's window that the main program plays, and of another one.
constexpr char kPlayedTitle[] = "played";
constexpr char kOtherTitle[] = "other";

// A desk of the test: the main program's run, the programs its window starts, and another X
// toolkit program beside them.
class ExternalProgramDesk : public XvfbMenuDesk
{
public:
    explicit ExternalProgramDesk(bool withWindowManager = false)
        : XvfbMenuDesk(ChildRun::Setup()
                           .mainProgramOnly()
                           .withFolders({QStringLiteral("config/Tavisco")})
                           .logging(kCorvaneInfo + QStringLiteral(";quillet.playback.info=true")))
    {
        m_withWindowManager = withWindowManager;
    }

    Opened open(QString* why) override
    {
        const Opened opened = XvfbMenuDesk::open(why);
        // The window's program inherits the main program's environment.
        if (opened == Opened::Ready)
            m_run.setup().with(QStringLiteral("PROGRAM_WINDOW_MARKER"), marker());
        return opened;
    }

    QString marker() const { return m_run.path(QStringLiteral("started.txt")); }

    // A program of one page whose one window shows `shown`, saved as `name`.
    QString writeProgram(const QString& shown, const QString& name) const
    {
        ProgramFileData data;
        data.rcScreen = RECT{kOutputPlace.left(), kOutputPlace.top(), kOutputPlace.right() + 1,
                             kOutputPlace.bottom() + 1};
        data.program.AddPage(0, RECT{0, 0, kOutputPlace.width(), kOutputPlace.height()}, 0);
        data.program.AddWindow(0, KindExternal, RECT{20, 10, 220, 110});
        data.program.AddItem(0, 0, KindExternal, shown);
        const QString path = m_run.path(name);
        int form = 0;
        EXPECT_TRUE(ProgramFile::Save(path, data, TimerSection::Saved, form));
        return path;
    }

    // xmessage titled `kPlayedTitle`, started through a script that marks its start as the test
    // program does: exec keeps the script's process, so the id it marks is xmessage's.
    QString writeXtProgram() const
    {
        const QString path = m_run.path(QStringLiteral("xt-program"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly) ||
            script.write(QStringLiteral("#!/bin/sh\n"
                                        "echo $$ >> \"$PROGRAM_WINDOW_MARKER\"\n"
                                        "exec %1 -title %2 %2\n")
                             .arg(kXmessage, QLatin1String(kPlayedTitle))
                             .toUtf8()) < 0 ||
            !script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
        }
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

    // A program's window shown inside the output window (below it, not the output window
    // itself, which carries the main program's process): the process it names (_NET_WM_PID, 0
    // for none) and its title. Empty when none shows there.
    struct Shown
    {
        qint64 pid = 0;
        QByteArray title;
    };
    Shown shownInsideOutput() const
    {
        Display* x = m_x.get();
        const Window output = windowNamed(x, "LED");
        const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
        if (!output)
            return {};
        Shown shown;
        shownWindowBelow(x, children(output), [&](Window window) {
            shown = Shown{recordedPid(window, pidAtom), windowTitle(x, window)};
            return shown.pid != 0 || !shown.title.isEmpty();
        });
        return shown;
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

    // Starts the main program on `program`, whose window shows the test program or the X toolkit
    // program, played at start-up.
    ::testing::AssertionResult startPlaying(const QString& program)
    {
        options([] { CRWRegistry::SetAutoPlayProgram(1); });
        m_startsBefore = starts().size();
        return m_run.start(QStringLiteral("corvane"), {program});
    }

    // Waits for the program that the start shows to show: the test program or, given its `title`,
    // the X toolkit program; its process id, or 0. The operator closes the welcome box at once
    // rather than waiting for it to close itself.
    qint64 showing(const QByteArray& title = QByteArray())
    {
        const int before = m_startsBefore;
        Window box = 0;
        m_run.waitFor([&] { return (box = welcomeBox()) != 0 || starts().size() > before; },
                      std::chrono::seconds(60));
        if (box)
            closeWindow(box);
        // The start-up play waits a second after the box; a loaded machine takes longer still.
        if (!m_run.waitFor([&] { return starts().size() == before + 1; }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the window's program was not started\n" << m_run.output().toStdString();
            return 0;
        }
        const qint64 pid = starts().constLast();
        // The test program names its process on its window; the X toolkit's names none.
        const auto shows = [&] {
            const Shown shown = shownInsideOutput();
            return title.isEmpty() ? shown.pid == pid : shown.pid == 0 && shown.title == title;
        };
        if (!m_run.waitFor(shows, std::chrono::seconds(60))) {
            const Shown shown = shownInsideOutput();
            ADD_FAILURE() << "the program's window does not show inside the output window (there: process "
                          << shown.pid << ", title \"" << shown.title.toStdString() << "\")\n"
                          << m_run.output().toStdString();
            return 0;
        }
        return pid;
    }

    // Another X toolkit program, shown on the screen beside the main program.
    std::unique_ptr<ChildProcess> startOtherXtProgram()
    {
        QString error;
        std::unique_ptr<ChildProcess> other = ChildProcess::start(
            kXmessage,
            {QStringLiteral("-display"), QString::fromLatin1(m_server.name()), QStringLiteral("-title"),
             QLatin1String(kOtherTitle), QLatin1String(kOtherTitle)},
            &error);
        if (!other) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        // Waits on the program itself: the main program does not run yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (windowNamed(m_x.get(), kOtherTitle) == 0) {
            if (std::chrono::steady_clock::now() > deadline ||
                other->waitForExit(std::chrono::milliseconds(20))) {
                ADD_FAILURE() << "the other X toolkit program shows no window";
                return nullptr;
            }
        }
        return other;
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

    // The output window's X11 window made anew through its own menu while the program `pid`
    // shows: its window is inside the new one, and it was not started again.
    ::testing::AssertionResult followsTheOutputWindowMadeAnew(qint64 pid)
    {
        const Window before = windowNamed(m_x.get(), "LED");
        const int started = starts().size();
        // Playing keeps the output window on top already; the second choice takes that away, and Qt
        // makes the window anew for it.
        for (int i = 0; i < 2; ++i) {
            const ::testing::AssertionResult toggled = toggleStayingOnTop();
            if (!toggled)
                return toggled;
        }
        if (!m_run.waitFor([&] {
                const Window now = windowNamed(m_x.get(), "LED");
                return now != 0 && now != before && shownInsideOutput().pid == pid;
            }))
            return ::testing::AssertionFailure()
                   << "the program's window is not inside the new output window\n"
                   << m_run.output().toStdString();
        if (starts().size() != started)
            return ::testing::AssertionFailure() << "the program was started again";
        return ::testing::AssertionSuccess();
    }

    // Ended and reaped: no process of that number is left.
    static bool gone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }

private:
    int m_startsBefore = 0; // the program's starts before the main program's last start
};

class XvfbExternalProgram : public XvfbFixture<ExternalProgramDesk>,
                            public ::testing::WithParamInterface<bool>
{
protected:
    XvfbExternalProgram() { m_withWindowManager = GetParam(); }
};

// Five fresh starts, since what went wrong here depended on timing: the first also makes the
// output window anew while the program plays, the last plays the X toolkit program. Another X
// toolkit program's window, which names no process either, shows on the screen meanwhile. Each
// start is on a desk of its own (this test's for the first), side by side: most of a start is the
// main program's start-up.
TEST_P(XvfbExternalProgram, EveryStartThatPlaysAtStartUpShowsTheProgramInsideTheOutputWindow)
{
    ASSERT_TRUE(QFileInfo(kXmessage).isExecutable())
        << "xmessage is missing (scripts/setup installs x11-utils)";
    std::vector<std::unique_ptr<ExternalProgramDesk>> others;
    std::vector<ExternalProgramDesk*> desks{this};
    while (desks.size() < kStarts) {
        others.push_back(std::make_unique<ExternalProgramDesk>(GetParam()));
        QString why;
        ASSERT_TRUE(others.back()->open(&why) == Opened::Ready) << why.toStdString();
        desks.push_back(others.back().get());
    }
    const auto isXt = [](int run) { return run == kStarts; };
    std::vector<std::unique_ptr<ChildProcess>> otherXtPrograms;
    for (int run = 1; run <= kStarts; ++run) {
        ExternalProgramDesk& desk = *desks[run - 1];
        const QString program = isXt(run) ? desk.writeProgram(desk.writeXtProgram(), QStringLiteral("xt.pro"))
                                          : desk.writeProgram(kProgram, QStringLiteral("show.pro"));
        otherXtPrograms.push_back(desk.startOtherXtProgram());
        ASSERT_TRUE(otherXtPrograms.back());
        ASSERT_TRUE(desk.startPlaying(program));
    }
    // Each run is told to close once its program showed; the closes go on side by side too.
    std::vector<qint64> pids;
    for (int run = 1; run <= kStarts && !HasFailure(); ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        ExternalProgramDesk& desk = *desks[run - 1];
        pids.push_back(desk.showing(isXt(run) ? kPlayedTitle : QByteArray()));
        if (run == 1 && pids.back() > 0) {
            EXPECT_TRUE(desk.followsTheOutputWindowMadeAnew(pids.back()));
        }
        desk.m_run.process().terminate();
    }
    for (std::size_t i = 0; i < pids.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "start " << i + 1);
        EXPECT_TRUE(desks[i]->m_run.finish());
        EXPECT_TRUE(gone(pids[i])) << "the close left the program running";
    }
    int started = 0;
    for (const ExternalProgramDesk* desk : desks)
        started += desk->starts().size();
    EXPECT_EQ(started, kStarts);
    for (const std::unique_ptr<ChildProcess>& other : otherXtPrograms) {
        EXPECT_TRUE(other->isRunning()) << "the other X toolkit program was ended";
        other->kill();
        EXPECT_TRUE(other->waitForExit(std::chrono::seconds(30)));
    }
}

INSTANTIATE_TEST_SUITE_P(, XvfbExternalProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

} // namespace
