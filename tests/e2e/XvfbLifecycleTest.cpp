// The main program on the tests' private X server (no window manager, no system tray), driven
// through its menus and boxes with the keyboard, as an operator drives it: the close keeps the
// text pages saved programs name, a frame no tray can hide keeps its program at the close, and
// the language restart comes back with the program being worked on.
#include "ChildRun.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "RWRegistry.h"
#include "RelayProtocol.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program of one page, `width` wide, holding a rich-text window whose one page has `key`.
ProgramFileData textProgram(int width, const QString& key)
{
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 400, 300};
    data.program.AddPage(0, RECT{0, 0, width, 100}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 120, 100});
    data.program.AddItem(0, 0, KindText, QStringLiteral("page"));
    PlayItemRef page;
    data.program.GetItem(page, 0, 0, 0);
    page->edit([&key](PLAYITEMINFO& item) { item.strReserved = key; });
    return data;
}

// The width of page 0 of a program file (-1 when it cannot be read or has no page).
int firstPageWidth(const QString& path, TimerSection section)
{
    int form = 0;
    const ProgramFile::Load load = ProgramFile::Open(path, section, form);
    if (load.status != ProgramFile::Status::Loaded || load.data.program.GetPageCount() == 0)
        return -1;
    PAGEINFO page;
    load.data.program.GetPage(page, 0);
    return page.rcPage.right - page.rcPage.left;
}

// Whether `reply` is the program's answer that it handled a relayed message.
bool handled(const QByteArray& reply)
{
    const auto decoded = RelayProtocol::decodeReply(reply);
    return decoded && decoded->status == RelayProtocol::Status::Handled && decoded->result == 0;
}

} // namespace

// Xlib's macros (None, Bool, Status) would rename the project's names above.
#include "XvfbMenuFixture.h"

namespace {

class XvfbLifecycle : public XvfbMenuFixture
{
protected:
    XvfbLifecycle()
        : XvfbMenuFixture(ChildRun::Setup()
                              .mainProgramOnly()
                              .withFolders({QStringLiteral("config/Tavisco")})
                              .tracing()
                              .logging(kCorvaneInfo))
    {
    }

    QString folder() const { return m_run.folder(); }
    QString autoProgram() const { return folder() + QStringLiteral("auto.pro"); }
    int starts() const { return m_run.output().count("corvane.startup: started"); }

    void startProgram(const QStringList& arguments)
    {
        ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), arguments));
    }
    bool waitForStarts(int count)
    {
        return m_run.waitFor([&] { return starts() >= count; });
    }

    // A window message relayed by an outside sender; the program's answer (its bytes).
    QByteArray relay(std::uint32_t message, std::uint32_t first, std::uint32_t second)
    {
        const UniqueFd sender(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!sender.valid())
            return {};
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_run.path(QStringLiteral("run/Corvane.socket")));
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        QByteArray reply;
        const QByteArray request = RelayProtocol::encodeRequest({message, first, second});
        if (::connect(sender.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(sender.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) ==
                request.size()) {
            m_run.waitFor(
                [&] {
                    pollfd readable{sender.get(), POLLIN, 0};
                    if (::poll(&readable, 1, 0) == 1) {
                        char bytes[RelayProtocol::kReplySize];
                        const ssize_t got = ::recv(sender.get(), bytes, sizeof bytes, 0);
                        if (got <= 0)
                            return true;
                        reply.append(bytes, int(got));
                    }
                    return reply.size() >= RelayProtocol::kReplySize;
                },
                std::chrono::seconds(60));
        }
        return reply;
    }
    // Resizes page 0 as an outside sender may: an edit of the program that no file holds.
    ::testing::AssertionResult resizeFirstPage(int width, int height)
    {
        constexpr std::uint32_t kPageResize = 0x4D2;
        if (!handled(relay(kPageResize, 0, std::uint32_t(width) << 16 | std::uint32_t(height))))
            return ::testing::AssertionFailure() << "the page was not resized\n"
                                                 << m_run.output().toStdString();
        return ::testing::AssertionSuccess();
    }
};

// A saved program's text page outlives File > New and Exit: the file stays as it was and the
// program, opened again, plays its text.
TEST_F(XvfbLifecycle, ASavedProgramsTextPageOutlivesNewAndExit)
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, textProgram(150, key), TimerSection::Saved, form));
    // White solid blocks, large: what the page shows does not depend on the font's shapes.
    const QByteArray text(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
        "\\f0\\cf1\\fs96 \\u9608?\\u9608?\\u9608?\\par}");
    const QString pageFile = folder() + QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    {
        QFile file(pageFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    startProgram({program});
    ASSERT_TRUE(waitForStarts(1)) << m_run.output().toStdString();
    ASSERT_TRUE(choose(XK_f, XK_n)); // File > New
    ASSERT_TRUE(choose(XK_f, XK_x)); // File > Exit
    ASSERT_TRUE(m_run.finish());
    ASSERT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();
    ASSERT_EQ(firstPageWidth(autoProgram(), TimerSection::Automatic), -1)
        << "File > New did not empty the program";
    EXPECT_EQ(readBytes(pageFile), text) << "the saved program's page was removed at the close";

    // Opened again, it plays its page's text: white in the text window.
    m_run.setup().playing(3);
    startProgram({program});
    ASSERT_TRUE(m_run.finish());
    EXPECT_FALSE(m_run.output().contains("text pages without their files")) << m_run.output().toStdString();
    const QImage shown(m_run.path(QStringLiteral("captures/capture_02.png")));
    ASSERT_FALSE(shown.isNull());
    int white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            white += shown.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 200) << "the page shows no text";
}

// "Minimise at start" on a desktop without a tray: the frame stays shown and editable, daily
// mode stays off, and the close keeps the session's edits in auto.pro and has the sending
// library save its data.
TEST_F(XvfbLifecycle, WithoutATrayMinimiseAtStartKeepsTheEditsAtTheClose)
{
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, textProgram(150, QString()), TimerSection::Saved, form));
    options([] { CRWRegistry::SetAutoMini(1); });

    startProgram({program});
    ASSERT_TRUE(waitForStarts(1)) << m_run.output().toStdString();
    ASSERT_TRUE(m_run.waitForOutput("no system tray: the frame stays shown")) << m_run.output().toStdString();
    EXPECT_NE(frame(), 0u) << "the frame was hidden with no tray to bring it back";
    ASSERT_TRUE(resizeFirstPage(90, 60));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(firstPageWidth(autoProgram(), TimerSection::Automatic), 90)
        << "the edit did not reach auto.pro";
    QFile trace(m_run.tracePath());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("SaveData\t1")) << "the library did not save its data";
}

// Language > Yes closes the program and starts it again: on the program opened meanwhile (not
// the one the command line named), with its edit, still changed and named after its file.
TEST_F(XvfbLifecycle, TheLanguageRestartComesBackWithTheProgramBeingWorkedOn)
{
    const QString started = m_run.path(QStringLiteral("show3.pro"));
    const QString opened = m_run.path(QStringLiteral("show2.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(started, textProgram(150, QString()), TimerSection::Saved, form));
    ASSERT_TRUE(ProgramFile::Save(opened, textProgram(130, QString()), TimerSection::Saved, form));

    startProgram({started});
    ASSERT_TRUE(waitForStarts(1)) << m_run.output().toStdString();
    // File > Open show2.pro, its name typed into the file dialog.
    Window before = topWindow();
    ASSERT_TRUE(choose(XK_f, XK_o));
    ASSERT_TRUE(focusNewWindow(before));
    const Window dialog = topWindow();
    type(opened);
    press(XK_Return);
    ASSERT_TRUE(m_run.waitFor([&] { return topWindow() != dialog; })) << "the file dialog stays open";
    ASSERT_TRUE(resizeFirstPage(110, 60));

    // Language > Simplified Chinese, and Yes to starting again now.
    before = topWindow();
    ASSERT_TRUE(choose(XK_l, XK_s));
    ASSERT_TRUE(focusNewWindow(before));
    press(XK_Return);
    ASSERT_TRUE(waitForStarts(2)) << "not started again\n" << m_run.output().toStdString();
    const QByteArray back = "started again on " + QFile::encodeName(opened) + " with its unsaved changes";
    EXPECT_TRUE(m_run.output().contains(back)) << m_run.output().toStdString();

    // The next close keeps the edit, not the command line's program.
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(firstPageWidth(autoProgram(), TimerSection::Automatic), 110) << m_run.output().toStdString();
}

} // namespace
