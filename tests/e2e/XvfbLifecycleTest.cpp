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

#include <QDir>
#include <QFile>
#include <QImage>

#include <chrono>
#include <cstring>
#include <set>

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
#include "XvfbRunFixture.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

class XvfbLifecycle : public XvfbRunFixture
{
protected:
    XvfbLifecycle()
        : XvfbRunFixture(ChildRun::Setup()
                             .mainProgramOnly()
                             .withFolders({QStringLiteral("config/Tavisco")})
                             .tracing()
                             .logging(kCorvaneInfo))
    {
    }

    void SetUp() override
    {
        XvfbRunFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure() && !hasXTest())
            GTEST_SKIP() << "the X server has no XTEST extension";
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

    // Writes options as the software settings store them.
    template <typename Write> void writeOptions(Write write)
    {
        OptionStore::setFolder(m_run.path(QStringLiteral("config/Tavisco")));
        write();
        OptionStore::setFolder(QString());
    }

    // The shown top-level windows: the frame (595 x 468), the output window, boxes, and the
    // menus (override-redirect, they take the keyboard while open).
    Window frame() const
    {
        return shownTopLevelWindow(m_x.get(), [](const XWindowAttributes& a) {
            return !a.override_redirect && a.width == 595 && a.height == 468;
        });
    }
    bool menuOpen() const
    {
        return shownTopLevelWindow(m_x.get(),
                                   [](const XWindowAttributes& a) { return a.override_redirect; }) != 0;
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
    // The pixels in the tracker's colour (the sample's border colour, blue) on the edges of `rect`
    // of the output window at `screen`.
    int trackerPixels(const QRect& screen, const QRect& rect) const
    {
        XImage* image = XGetImage(m_x.get(), DefaultRootWindow(m_x.get()), screen.x(), screen.y(),
                                  unsigned(screen.width()), unsigned(screen.height()), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int count = 0;
        const QRect inner = rect.adjusted(3, 3, -3, -3);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (!inner.contains(x, y) && (XGetPixel(image, x, y) & 0xFFFFFF) == 0x0000FF)
                    ++count;
        XDestroyImage(image);
        return count;
    }
    // The shown top-level windows but the menus.
    std::set<Window> shownWindows() const
    {
        std::set<Window> shown;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_x.get(), DefaultRootWindow(m_x.get()), &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_x.get(), children[i], &a) && a.map_state == IsViewable &&
                !a.override_redirect)
                shown.insert(children[i]);
        }
        if (children)
            XFree(children);
        return shown;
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

// Selecting a window of the sample program in the program tree shows it (its tracker in its
// border colour in the output window) and changes nothing: File > Exit asks no question, and the
// close writes the program to auto.pro byte for byte as the file holds it.
TEST_F(XvfbLifecycle, SelectingEachWindowOfTheSampleChangesNothing)
{
    const QString samples = QStringLiteral(LED_SOURCE_DIR "/resources/samples/");
    const QByteArray sample = readBytes(samples + QStringLiteral("sample.pro"));
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("resources/samples")));
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("sample.bmp"),
                            folder() + QStringLiteral("resources/samples/sample.bmp")));
    const QString program = m_run.path(QStringLiteral("sample.pro"));
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("sample.pro"), program));
    // The sample's screen: the output window's place on this server without a window manager.
    const QRect screen(100, 100, 300, 200);
    const struct
    {
        const char* kind;
        int downs;  // from the page, which a loaded program selects
        QRect rect; // the window in the output window
    } cases[] = {
        {"single-line text", 1, QRect(0, 0, 300, 40)},
        {"date and time", 2, QRect(0, 40, 150, 160)},
        {"media files", 3, QRect(150, 40, 150, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(autoProgram());
        startProgram({program});
        ASSERT_TRUE(waitForStarts(1)) << m_run.output().toStdString();
        ASSERT_TRUE(m_run.waitFor([&] { return frame() != 0; }, std::chrono::seconds(30)));
        // The program tree has the keyboard: the page's windows are shown (Right), and the
        // window is selected (Down from the page).
        focus(frame());
        press(XK_Right);
        for (int i = 0; i < c.downs; ++i)
            press(XK_Down);
        EXPECT_TRUE(m_run.waitFor([&] { return trackerPixels(screen, c.rect) > c.rect.width(); },
                                  std::chrono::seconds(30)))
            << "the window's tracker is not shown: it was not selected";
        const std::set<Window> before = shownWindows();
        ASSERT_TRUE(choose(XK_f, XK_x)); // File > Exit
        bool asked = false;
        m_run.waitFor([&] {
            for (const Window window : shownWindows())
                asked = asked || before.count(window) == 0;
            return asked || m_run.process().state() == QProcess::NotRunning;
        });
        if (asked) {
            m_run.kill();
            ADD_FAILURE() << "File > Exit asked a question: selecting the window changed the program";
            continue;
        }
        // Ended already, or ending: either way it ends cleanly.
        if (m_run.process().state() != QProcess::NotRunning) {
            ASSERT_TRUE(m_run.finish());
        }
        ASSERT_EQ(childRunProblems(m_run.process(), m_run.output()), QString())
            << m_run.output().toStdString();
        EXPECT_EQ(readBytes(autoProgram()), sample) << "the close wrote another program than the file's";
    }
}

// "Minimise at start" on a desktop without a tray: the frame stays shown and editable, daily
// mode stays off, and the close keeps the session's edits in auto.pro and has the sending
// library save its data.
TEST_F(XvfbLifecycle, WithoutATrayMinimiseAtStartKeepsTheEditsAtTheClose)
{
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, textProgram(150, QString()), TimerSection::Saved, form));
    writeOptions([] { CRWRegistry::SetAutoMini(1); });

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
