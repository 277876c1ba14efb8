// The main program on the tests' private X server (no window manager, no system tray), driven
// through its menus, boxes, tree and panels with the keyboard and the mouse, as an operator
// drives it: the close keeps the text pages saved programs name, a copy made with Save As and
// edited leaves every saved program as it was, a frame no tray can hide keeps its program at the
// close, and the language restart comes back with the program being worked on.
#include "ChildRun.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "ProgramFilePages.h"
#include "RWRegistry.h"
#include "RelayProtocol.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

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

// A window of `kind` appended to page 0 of `data`, with one item for each of `keys`.
void addWindowWithKeys(ProgramFileData& data, int kind, const QStringList& keys)
{
    const int window = data.program.GetWindowCount(0);
    data.program.AddWindow(0, kind, RECT{0, 0, 120, 100});
    for (int i = 0; i < keys.size(); ++i) {
        data.program.AddItem(0, window, KindText, QStringLiteral("entry %1").arg(i));
        PlayItemRef item;
        data.program.GetItem(item, 0, window, i);
        item->edit([&](PLAYITEMINFO& entry) { entry.strReserved = keys[i]; });
    }
}

// The keys of the items of window `window` of page 0 of a program file.
QStringList keysIn(const QString& path, TimerSection section, int window)
{
    int form = 0;
    const ProgramFile::Load load = ProgramFile::Open(path, section, form);
    QStringList keys;
    for (int i = 0;
         load.status == ProgramFile::Status::Loaded && i < load.data.program.GetItemCount(0, window); ++i) {
        PlayItemRef item;
        load.data.program.GetItem(item, 0, window, i);
        keys << item->load()->strReserved;
    }
    return keys;
}

// A table file as its format stands (TableItemFile.h): the editor's empty grid of 14 rows and 7
// columns with `text` in its first data cell.
QByteArray tableFileWith(const QByteArray& text)
{
    return "{\"format\": \"corvane-table\", \"version\": 1, \"rows\": 14, \"columns\": 7,"
           " \"fixedRows\": 1, \"fixedColumns\": 1,"
           " \"rowHeights\": [25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25],"
           " \"columnWidths\": [30, 75, 75, 75, 75, 75, 75],"
           " \"cellTextColour\": 16777215, \"cellBackColour\": 0,"
           " \"textColour\": 16777215, \"backColour\": 0,"
           " \"pictureWidth\": 508, \"pictureHeight\": 318,"
           " \"cells\": [{\"row\": 1, \"column\": 1, \"text\": \"" +
           text + "\", \"format\": 2084, \"textColour\": 4278190080, \"backColour\": 4278190080}]}";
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

#include <X11/Xutil.h>

namespace {

// The tests' desk, with what they ask of the frame, the output window and the program's folder.
class LifecycleDesk : public XvfbMenuDesk
{
public:
    LifecycleDesk()
        : XvfbMenuDesk(ChildRun::Setup()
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
    QRect geometry(Window window) const
    {
        XWindowAttributes a;
        return XGetWindowAttributes(m_x.get(), window, &a) ? QRect(a.x, a.y, a.width, a.height) : QRect();
    }
    void click(const QPoint& at, int times = 1)
    {
        XTestFakeMotionEvent(m_x.get(), -1, at.x(), at.y(), CurrentTime);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(m_x.get(), 1, True, CurrentTime);
            XTestFakeButtonEvent(m_x.get(), 1, False, CurrentTime);
        }
        XSync(m_x.get(), False);
    }
    // Gives the program tree the keyboard, as a click into its empty part below the items does;
    // the tree is the tallest white area of the frame's left side.
    ::testing::AssertionResult focusTree()
    {
        const QRect frameRect = geometry(frame());
        const QRect left(frameRect.topLeft(), QSize(frameRect.width() / 3, frameRect.height()));
        const int x = left.width() / 2;
        QPair<int, int> tree;
        if (!m_run.waitFor([&] {
                tree = longestRun(m_server.grab(left), x,
                                  [](QRgb pixel) { return pixel == qRgb(255, 255, 255); });
                return tree.second - tree.first > 100;
            }))
            return ::testing::AssertionFailure() << "no program tree";
        click(left.topLeft() + QPoint(x, tree.second - 2));
        return ::testing::AssertionSuccess();
    }
    // Double-clicks entry `entry` of the list of the window panel shown now, as an operator opens
    // a page or table there. The lists of the text and table panels stand in one place: the
    // tallest white area of the panel's side of the frame while no entry is selected there.
    ::testing::AssertionResult openListEntry(int entry)
    {
        const QRect panel = geometry(frame()).adjusted(geometry(frame()).width() / 2, 0, 0, 0);
        const int x = panel.width() / 2;
        const auto white = [](QRgb pixel) { return pixel == qRgb(255, 255, 255); };
        if (m_list.second - m_list.first < 60 && !m_run.waitFor([&] {
                m_list = longestRun(m_server.grab(panel), x, white);
                return m_list.second - m_list.first > 60;
            }))
            return ::testing::AssertionFailure() << "no list in the panel";
        // A click below its entries gives the list the keyboard.
        click(panel.topLeft() + QPoint(x, m_list.second - 2));
        for (int i = 0; i <= entry; ++i)
            press(XK_Down);
        // The selected entry is the band of the highlight colour in the list, `entry` bands down.
        QPair<int, int> row;
        if (!m_run.waitFor([&] {
                const QImage shot = m_server.grab(panel).copy(0, m_list.first, panel.width(),
                                                              m_list.second - m_list.first + 1);
                row = longestRun(shot, x, [&white](QRgb pixel) { return !white(pixel); });
                const int height = row.second - row.first + 1;
                return height > 4 && std::abs(row.first - height * entry) <= 3;
            }))
            return ::testing::AssertionFailure() << "entry " << entry << " was not selected";
        const Window before = topWindow();
        click(panel.topLeft() + QPoint(x, m_list.first + (row.first + row.second) / 2), 2);
        return focusNewWindow(before);
    }
    // The longest run of pixels down column `x` of `image` that `match` accepts: its first and
    // last row.
    static QPair<int, int> longestRun(const QImage& image, int x, const std::function<bool(QRgb)>& match)
    {
        QPair<int, int> best(0, -1);
        int start = -1;
        for (int y = 0; y <= image.height(); ++y) {
            const bool in = y < image.height() && match(image.pixel(x, y));
            if (in && start < 0)
                start = y;
            if (!in && start >= 0) {
                if (y - 1 - start > best.second - best.first)
                    best = {start, y - 1};
                start = -1;
            }
        }
        return best;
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

    // The rows of the panels' lists of pages and tables, relative to the frame, once found.
    QPair<int, int> m_list{0, -1};
};

class XvfbLifecycle : public XvfbFixture<LifecycleDesk>
{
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

    ASSERT_TRUE(startClosingTheWelcome({program}));
    ASSERT_TRUE(choose(XK_f, XK_n)); // File > New
    ASSERT_TRUE(choose(XK_f, XK_x)); // File > Exit
    ASSERT_TRUE(m_run.finish());
    ASSERT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();
    ASSERT_EQ(firstPageWidthIn(autoProgram(), TimerSection::Automatic), -1)
        << "File > New did not empty the program";
    EXPECT_EQ(readBytes(pageFile), text) << "the saved program's page was removed at the close";

    // Opened again, it plays its page's text: white in the text window.
    m_run.setup().playing(3);
    ASSERT_TRUE(startClosingTheWelcome({program}));
    ASSERT_TRUE(m_run.finish());
    EXPECT_FALSE(m_run.output().contains("text pages shown empty")) << m_run.output().toStdString();
    const QImage shown(m_run.path(QStringLiteral("captures/capture_02.png")));
    ASSERT_FALSE(shown.isNull());
    int white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            white += shown.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 200) << "the page shows no text";
}

// A copy made with Save As owns its text pages and tables. In the copy a page is edited in its
// editor and a table in its editor (left open), and the close is answered No: neither the
// original nor the copy changes, nor any page or table file they name; the edits go to files of
// their own, which auto.pro keeps.
TEST_F(XvfbLifecycle, ASaveAsCopyEditedAndNotSavedLeavesItselfAndItsOriginalAsTheyWere)
{
    const QString first = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString second = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QString table = QStringLiteral("00112233445566778899aabbccddeeff");
    ProgramFileData data = textProgram(150, first);
    data.program.AddItem(0, 0, KindText, QStringLiteral("second"));
    PlayItemRef page;
    data.program.GetItem(page, 0, 0, 1);
    page->edit([&second](PLAYITEMINFO& item) { item.strReserved = second; });
    addWindowWithKeys(data, KindGrid, {table});
    const QString original = m_run.path(QStringLiteral("rt3.pro"));
    const QString copy = m_run.path(QStringLiteral("rt4.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(original, data, TimerSection::Saved, form));
    const auto pageFile = [this](const QString& key) {
        return folder() + QStringLiteral("_page-") + key + QStringLiteral(".rtf");
    };
    const auto tableFile = [this](const QString& key) {
        return folder() + QStringLiteral("_table-") + key + QStringLiteral(".json");
    };
    const QMap<QString, QByteArray> files{
        {pageFile(first), "{\\rtf1\\ansi first page}"},
        {pageFile(second), "{\\rtf1\\ansi second page}"},
        {tableFile(table), tableFileWith("saved cell")},
    };
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile out(file.key());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.value());
    }
    const auto filesAsTheyWere = [&]() -> ::testing::AssertionResult {
        for (auto file = files.begin(); file != files.end(); ++file)
            if (readBytes(file.key()) != file.value())
                return ::testing::AssertionFailure() << file.key().toStdString() << " was changed";
        return ::testing::AssertionSuccess();
    };

    startProgram({original});
    ASSERT_TRUE(waitForStarts(1)) << m_run.output().toStdString();
    // File > Save program, as rt4.pro beside it.
    Window before = topWindow();
    ASSERT_TRUE(choose(XK_f, XK_s));
    ASSERT_TRUE(focusNewWindow(before));
    type(QStringLiteral("rt4.pro"));
    press(XK_Return);
    ASSERT_TRUE(m_run.waitFor([&] { return QFile::exists(copy); })) << "not saved as rt4.pro";
    const QByteArray originalBytes = readBytes(original);
    const QByteArray copyBytes = readBytes(copy);
    ASSERT_EQ(keysIn(copy, TimerSection::Saved, 0), (QStringList{first, second}));
    ASSERT_EQ(keysIn(copy, TimerSection::Saved, 1), QStringList{table});

    // The second page of the text window, edited in its editor and closed with Escape.
    ASSERT_TRUE(focusTree());
    press(XK_Right); // the page opens
    press(XK_Down);  // its text window
    ASSERT_TRUE(openListEntry(1));
    const Window editor = topWindow();
    const QRect editorRect = geometry(editor);
    const QPair<int, int> text = longestRun(m_server.grab(editorRect), editorRect.width() / 2,
                                            [](QRgb pixel) { return pixel == qRgb(0, 0, 0); });
    ASSERT_GT(text.second - text.first, 60) << "no text in the editor";
    click(editorRect.topLeft() + QPoint(editorRect.width() / 2, text.second - 4)); // after the text
    type(QStringLiteral(" edited"));
    press(XK_Escape);
    ASSERT_TRUE(m_run.waitFor([&] { return topWindow() != editor; })) << "the editor stays open";
    ASSERT_TRUE(filesAsTheyWere()) << "the edit reached a saved program's page";

    // The table, edited in its editor, which stays open.
    ASSERT_TRUE(focusTree());
    press(XK_Down); // the table window
    ASSERT_TRUE(openListEntry(0));
    const QRect tableEditor = geometry(topWindow());
    // The first data cell: the grid stands at 10, 40, its heading column is 30 wide and its
    // heading row 25 high.
    click(tableEditor.topLeft() + QPoint(10 + 30 + 37, 40 + 25 + 12));
    press(XK_F2); // its text, edited in place
    type(QStringLiteral("edited"));
    press(XK_Return);

    // File > Exit, and No to saving the changed program. (Choosing raises the frame over the
    // table's editor: the box comes over the frame.)
    ASSERT_TRUE(choose(XK_f, XK_x));
    ASSERT_TRUE(focusNewWindow(frame())) << "the edits did not count as changes";
    press(XK_n);
    ASSERT_TRUE(m_run.finish());
    ASSERT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();

    EXPECT_EQ(readBytes(original), originalBytes);
    EXPECT_EQ(readBytes(copy), copyBytes);
    EXPECT_TRUE(filesAsTheyWere());
    // The edits are the open program's, kept in auto.pro with files of their own.
    const QStringList pages = keysIn(autoProgram(), TimerSection::Automatic, 0);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0], first);
    EXPECT_NE(pages[1], second);
    EXPECT_TRUE(readBytes(pageFile(pages[1])).contains("second page edited"))
        << readBytes(pageFile(pages[1])).toStdString();
    const QStringList tables = keysIn(autoProgram(), TimerSection::Automatic, 1);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_NE(tables[0], table);
    EXPECT_TRUE(readBytes(tableFile(tables[0])).contains("\"edited\""))
        << readBytes(tableFile(tables[0])).toStdString();
}

// Selecting a window of the sample program in the program tree shows it (its tracker in its
// border colour in the output window) and changes nothing: File > Exit asks no question, and the
// close writes the program to auto.pro byte for byte as the file holds it.
TEST_F(XvfbLifecycle, SelectingEachWindowOfTheSampleChangesNothing)
{
    const QString samples = QStringLiteral(LED_SOURCE_DIR "/resources/samples/");
    const QByteArray sample = readBytes(samples + QStringLiteral("sample.pro"));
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
    // Each case on a desk of its own (this test's for the first), side by side: most of a case is
    // the program's start.
    std::vector<std::unique_ptr<LifecycleDesk>> others;
    std::vector<LifecycleDesk*> desks{this};
    while (desks.size() < std::size(cases)) {
        others.push_back(std::make_unique<LifecycleDesk>());
        QString why;
        ASSERT_TRUE(others.back()->open(&why) == Opened::Ready) << why.toStdString();
        desks.push_back(others.back().get());
    }
    for (LifecycleDesk* desk : desks) {
        const QString folder = desk->folder();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("resources/samples")));
        ASSERT_TRUE(QFile::copy(samples + QStringLiteral("sample.bmp"),
                                folder + QStringLiteral("resources/samples/sample.bmp")));
        const QString program = desk->m_run.path(QStringLiteral("sample.pro"));
        ASSERT_TRUE(QFile::copy(samples + QStringLiteral("sample.pro"), program));
        desk->startProgram({program});
    }
    for (std::size_t i = 0; i < desks.size(); ++i) {
        const auto& c = cases[i];
        LifecycleDesk& desk = *desks[i];
        ChildRun& run = desk.m_run;
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(desk.waitForStarts(1)) << run.output().toStdString();
        ASSERT_TRUE(run.waitFor([&] { return desk.frame() != 0; }, std::chrono::seconds(30)));
        // The program tree has the keyboard: the page's windows are shown (Right), and the
        // window is selected (Down from the page).
        desk.focus(desk.frame());
        desk.press(XK_Right);
        for (int down = 0; down < c.downs; ++down)
            desk.press(XK_Down);
        EXPECT_TRUE(run.waitFor([&] { return desk.trackerPixels(screen, c.rect) > c.rect.width(); },
                                std::chrono::seconds(30)))
            << "the window's tracker is not shown: it was not selected";
        const std::set<Window> before = desk.shownWindows();
        ASSERT_TRUE(desk.choose(XK_f, XK_x)); // File > Exit
        bool asked = false;
        run.waitFor([&] {
            for (const Window window : desk.shownWindows())
                asked = asked || before.count(window) == 0;
            return asked || run.process().state() == QProcess::NotRunning;
        });
        if (asked) {
            run.kill();
            ADD_FAILURE() << "File > Exit asked a question: selecting the window changed the program";
            continue;
        }
        // Ended already, or ending: either way it ends cleanly.
        if (run.process().state() != QProcess::NotRunning) {
            ASSERT_TRUE(run.finish());
        }
        ASSERT_EQ(childRunProblems(run.process(), run.output()), QString()) << run.output().toStdString();
        EXPECT_EQ(readBytes(desk.autoProgram()), sample) << "the close wrote another program than the file's";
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
    options([] { CRWRegistry::SetAutoMini(1); });

    ASSERT_TRUE(startClosingTheWelcome({program}));
    ASSERT_TRUE(m_run.waitForOutput("no system tray: the frame stays shown")) << m_run.output().toStdString();
    EXPECT_NE(frame(), 0u) << "the frame was hidden with no tray to bring it back";
    ASSERT_TRUE(resizeFirstPage(90, 60));
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(firstPageWidthIn(autoProgram(), TimerSection::Automatic), 90)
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
    ASSERT_TRUE(closeTheWelcome(2)) << "not started again";
    const QByteArray back = "started again on " + QFile::encodeName(opened) + " with its unsaved changes";
    EXPECT_TRUE(m_run.output().contains(back)) << m_run.output().toStdString();

    // The next close keeps the edit, not the command line's program.
    EXPECT_TRUE(m_run.terminate());
    EXPECT_EQ(firstPageWidthIn(autoProgram(), TimerSection::Automatic), 110) << m_run.output().toStdString();
}

} // namespace
