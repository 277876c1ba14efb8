// The main program on the tests' private X server: where its output window goes when a
// program is opened and when it is dragged, what the close keeps of its place, and a close by
// a signal while a box is open, the close's own included.
#include "ProgramFile.h"
#include "ProgramFilePages.h"
#include "ReadOnlyFolder.h"
#include "RelayClient.h"
#include "RelayProtocol.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "XvfbMenuFixture.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The four int32 values (little-endian) at the start of a file: the LED screen rectangle of a
// program file's header and of area.cfg.
QRect headerRect(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(16);
    if (bytes.size() != 16)
        return {};
    const auto field = [&bytes](int i) { return qFromLittleEndian<qint32>(bytes.constData() + 4 * i); };
    return QRect(QPoint(field(0), field(1)), QPoint(field(2) - 1, field(3) - 1));
}

// Saves at `path` a program made for the LED screen `screen` with one page at `page`.
void saveOnePageProgram(const QString& path, const RECT& screen, const RECT& page)
{
    ProgramFileData data;
    data.rcScreen = screen;
    data.program.AddPage(0, page, 0);
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(path, data, TimerSection::Saved, form));
}

class XvfbClose : public XvfbRunFixture
{
protected:
    XvfbClose() : XvfbRunFixture(ChildRun::Setup().mainProgramOnly().tracing().logging(kCorvaneInfo)) {}

    QString folder() const { return m_run.folder(); }

    void startProgram(const QStringList& arguments)
    {
        ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), arguments));
    }
    bool waitForOutputWindow(const QRect& rect)
    {
        return m_run.waitFor([&] { return windowAt(m_x.get(), rect) != 0; });
    }

    int traced(const char* call) const
    {
        QFile file(m_run.tracePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count(QByteArray(call) + '\t') : 0;
    }

    // Drags with the left button from `from` by `by`, as the operator's mouse does.
    void drag(QPoint from, QPoint by)
    {
        Display* x = m_x.get();
        XTestFakeMotionEvent(x, 0, from.x(), from.y(), CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XSync(x, False);
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            XTestFakeMotionEvent(x, 0, from.x() + by.x() * i / steps, from.y() + by.y() * i / steps,
                                 CurrentTime);
            XSync(x, False);
        }
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
};

TEST_F(XvfbClose, TheOutputWindowFollowsTheProgramFileAndTheDragAndComesBackWhereItWasLeft)
{
    if (!hasXTest())
        GTEST_SKIP() << "the X server has no XTEST extension";
    // A program made for a screen at 10,20 - 810,620, with a small page in its corner.
    const QString program = m_run.path(QStringLiteral("show.pro"));
    saveOnePageProgram(program, RECT{10, 20, 810, 620}, RECT{0, 0, 64, 32});

    ASSERT_TRUE(startClosingTheWelcome({program}));
    // Opening the program puts the output window on the file's screen.
    ASSERT_TRUE(waitForOutputWindow(QRect(10, 20, 800, 600)))
        << "the output window is not at the program's screen rectangle\n"
        << m_run.output().toStdString();

    // Dragged from its middle (no page, no play window there) by 290, 230.
    const int updatesBefore = traced("UpdateAreaRect");
    drag(QPoint(410, 320), QPoint(290, 230));
    ASSERT_TRUE(waitForOutputWindow(QRect(300, 250, 800, 600))) << "the drag did not move the window";
    ASSERT_TRUE(m_run.waitFor([&] { return traced("UpdateAreaRect") > updatesBefore; }))
        << m_run.output().toStdString();
    // area.cfg, which the library reads on UpdateAreaRect, names where the screen is now.
    EXPECT_EQ(headerRect(folder() + QStringLiteral("area.cfg")), QRect(300, 250, 800, 600));

    EXPECT_TRUE(m_run.terminate());
    // The program saved at the close carries the screen where it is now.
    EXPECT_EQ(headerRect(folder() + QStringLiteral("auto.pro")), QRect(300, 250, 800, 600));

    // Without a program to open, the next start shows the window where it was left. Its welcome
    // box shows on the screen and closes by its own timer, the test leaving it alone.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("auto.pro")));
    startProgram({});
    ASSERT_TRUE(m_run.waitFor([&] { return welcomeBox() != 0; })) << "no welcome box\n"
                                                                  << m_run.output().toStdString();
    ASSERT_TRUE(m_run.waitForOutput("corvane.startup: started")) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.waitFor([&] { return welcomeBox() == 0; })) << "the welcome box stays";
    EXPECT_TRUE(waitForOutputWindow(QRect(300, 250, 800, 600)))
        << "the output window did not come back where it was left\n"
        << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
}

TEST_F(XvfbClose, ARelayedRequestsBoxNeitherOutlivesItsSenderNorKeepsATerminationFromEndingTheProgram)
{
    startProgram({});
    ASSERT_TRUE(m_run.waitForOutput("corvane.startup: started")) << m_run.output().toStdString();
    ReadOnlyFolder locked(folder());
    if (!locked.active())
        GTEST_SKIP() << locked.reason().toStdString();

    // An outside sender tells the program that the screen area changed; area.cfg cannot be
    // written, and the program says so in a box.
    UniqueFd sender(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(sender.valid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_run.path(QStringLiteral("run/Corvane.socket")));
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(sender.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = RelayProtocol::encodeRequest({0x608, 0, 0});
    ASSERT_EQ(::send(sender.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL),
              request.size());
    ASSERT_TRUE(m_run.waitFor([&] { return m_run.output().contains("area.cfg"); }))
        << m_run.output().toStdString();

    // The sender goes away while the box is open, and then the program is told to end.
    sender.reset();
    EXPECT_TRUE(m_run.terminate());
    EXPECT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();
}

// The close asking the operator (its question whether to save the changed program, the box
// saying that nothing can keep it) when a close signal comes, as at a shutdown: the close goes
// on as a signal's and the program ends cleanly, with the edit (page 0 resized by an outside
// sender) in auto.pro, or with the log saying what was lost.
ChildRun::Setup askingSetup()
{
    return ChildRun::Setup()
        .mainProgramOnly()
        .withFolders({QStringLiteral("config/Tavisco")})
        .logging(kCorvaneInfo);
}

class XvfbCloseAsking : public XvfbMenuFixture
{
protected:
    XvfbCloseAsking() : XvfbMenuFixture(askingSetup()) {}
};

TEST_F(XvfbCloseAsking, ACloseSignalWhileTheCloseAsksKeepsTheEditOrLogsWhatWasLost)
{
    const struct
    {
        const char* box;
        bool folderReadOnly;
    } cases[] = {
        {"the question whether to save", false},
        {"the box saying that nothing can keep the program", true},
    };
    // Each case on a desk of its own (this test's for the first), side by side: most of a case is
    // the program's start.
    XvfbMenuDesk other(askingSetup());
    QString why;
    ASSERT_TRUE(other.open(&why) == Opened::Ready) << why.toStdString();
    XvfbMenuDesk* const desks[] = {this, &other};
    static_assert(std::size(desks) == std::size(cases));
    for (XvfbMenuDesk* desk : desks) {
        const QString program = desk->m_run.path(QStringLiteral("show.pro"));
        saveOnePageProgram(program, RECT{0, 0, 400, 300}, RECT{0, 0, 150, 100});
        ASSERT_TRUE(desk->m_run.start(QStringLiteral("corvane"), {program}));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        XvfbMenuDesk& desk = *desks[i];
        ChildRun& run = desk.m_run;
        const QString program = run.path(QStringLiteral("show.pro"));
        const QString autoProgram = run.folder() + QStringLiteral("auto.pro");
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(run.waitForOutput("corvane.startup: started")) << run.output().toStdString();
        constexpr std::uint32_t kPageResize = 0x4D2;
        const auto resized = RelayClient::send(run.path(QStringLiteral("run/Corvane.socket")),
                                               {kPageResize, 0, 110u << 16 | 60u}, std::chrono::seconds(30));
        ASSERT_TRUE(resized && resized->result == 0) << run.output().toStdString();
        std::optional<ReadOnlyFolder> locked;
        if (c.folderReadOnly) {
            locked.emplace(run.folder());
            if (!locked->active())
                GTEST_SKIP() << locked->reason().toStdString();
        }

        ASSERT_TRUE(desk.choose(XK_f, XK_x)); // File > Exit
        ASSERT_TRUE(desk.focusNewWindow(desk.frame())) << "the close asked nothing: the edit did not count";
        if (c.folderReadOnly) {
            const Window question = desk.topWindow();
            desk.press(XK_n); // No: the program is kept in auto.pro, or else beside it
            ASSERT_TRUE(run.waitFor([&] {
                const Window top = desk.topWindow();
                return run.output().contains(" nor as ") && top != question && top != desk.frame() &&
                       top != 0;
            })) << "no box says that nothing keeps the program\n"
                << run.output().toStdString();
        }

        EXPECT_TRUE(run.terminate());
        EXPECT_TRUE(run.output().contains("corvane.frame: closed")) << run.output().toStdString();
        if (c.folderReadOnly) {
            EXPECT_TRUE(run.output().contains("kept nowhere: its changes since " +
                                              QFile::encodeName(program) +
                                              " was last loaded or saved are lost"))
                << run.output().toStdString();
        } else {
            EXPECT_EQ(firstPageWidthIn(autoProgram, TimerSection::Automatic), 110)
                << "the edit is not in auto.pro\n"
                << run.output().toStdString();
        }
    }
}

} // namespace
