#include "TaviscoView.h"

#include "LanguageCatalog.h"
#include "OptionStore.h"
#include "RWRegistry.h"
#include "ScriptedPrompter.h"
#include "ViewFakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

RECT pageRect(const CProgramData& program, int page)
{
    PAGEINFO info;
    program.GetPage(info, page);
    return info.rcPage;
}

COLORREF pageColour(const CProgramData& program, int page)
{
    PAGEINFO info;
    program.GetPage(info, page);
    return info.crBack;
}

RECT windowRect(const CProgramData& program, int page, int window)
{
    PLAYWINDOWINFO info;
    program.GetWindow(info, page, window);
    return info.rcWindow;
}

class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override { Prompter::install(&prompter); }
    void TearDown() override
    {
        view.OnStop();
        Prompter::install(nullptr);
        EXPECT_EQ(prompter.unansweredCount(), 0u);
    }

    // A program of the given page rectangles, with nothing selected.
    void loadPages(std::initializer_list<RECT> pages)
    {
        CProgramData program;
        for (const RECT& r : pages)
            program.AddPage(0, r, 0x123456);
        view.loadProgram(program, 0, 0xFF0000, true);
    }

    ScriptedPrompter prompter;
    FakeOutput output;
    FakeFrame frame;
    CTaviscoView view{output, frame};
};

TEST_F(ViewTest, PagesAreAddedBesideOrBelowEverything)
{
    view.AddPage(0);
    view.AddPage(0);
    view.AddPage(1);
    const CProgramData& p = view.program();
    ASSERT_EQ(p.GetPageCount(), 3);
    EXPECT_EQ(pageRect(p, 0), (RECT{0, 0, 150, 150}));
    EXPECT_EQ(pageColour(p, 0), 0x808080u);
    EXPECT_EQ(pageRect(p, 1), (RECT{150, 0, 300, 150}));
    EXPECT_EQ(pageColour(p, 1), 0xC0C0C0u);
    EXPECT_EQ(pageRect(p, 2), (RECT{0, 150, 150, 300}));
    // The tree follows, and the new page is selected with the page panel.
    ASSERT_EQ(view.tree().rowCount(), 3);
    EXPECT_EQ(view.tree().item(2)->text(),
              GetLanguageString(QStringLiteral("IS_PAGE")) + QStringLiteral("3"));
    EXPECT_EQ(view.selectedPage(), 2);
    EXPECT_EQ(view.selectedWindow(), -1);
    EXPECT_EQ(view.shownPanel(), 1);
    // The output window grew to hold them.
    EXPECT_EQ(output.size, QSize(400, 301));
}

TEST_F(ViewTest, WindowsTakeTheTopLeftOfTheirPageAndTheirFirstItem)
{
    loadPages({RECT{0, 0, 80, 60}, RECT{100, 50, 400, 250}});
    struct Case
    {
        int page;
        int kind;
        RECT rect;
        int items;
        QString firstItem;
    } cases[] = {
        {0, KindSingleText, RECT{0, 0, 80, 60}, 1, GetLanguageString(QStringLiteral("IS_SINGLETEXT"))},
        {1, KindFile, RECT{100, 50, 200, 150}, 0, QString()},
        {1, KindVcd, RECT{100, 50, 200, 150}, 1, QStringLiteral("VCD/DVD")},
        {1, KindExternal, RECT{100, 50, 200, 150}, 1, QString()},
    };
    for (const Case& c : cases) {
        view.SelectTreeItem(c.page, -1);
        view.AddWindow(c.kind);
        const int window = view.program().GetWindowCount(c.page) - 1;
        EXPECT_EQ(view.selectedPage(), c.page);
        EXPECT_EQ(view.selectedWindow(), window);
        EXPECT_EQ(windowRect(view.program(), c.page, window), c.rect) << c.kind;
        ASSERT_EQ(view.program().GetItemCount(c.page, window), c.items) << c.kind;
        if (c.items) {
            PlayItemRef item;
            view.program().GetItem(item, c.page, window, 0);
            EXPECT_EQ(item->load()->strPath, c.firstItem) << c.kind;
        }
        EXPECT_EQ(output.tracker, c.rect);
        EXPECT_EQ(view.shownPanel(), c.kind);
    }
    EXPECT_EQ(view.tree().item(1)->child(1)->text(), QStringLiteral("VCD/DVD"));
}

TEST_F(ViewTest, AddingAWindowWithoutAPageOnlySaysSo)
{
    prompter.answerMessage(MessageAnswer::Ok);
    view.AddWindow(KindFile);
    prompter.answerMessage(MessageAnswer::Ok);
    view.AddPage(0);
    view.SelectTreeItem(-1, -1);
    view.AddWindow(KindFile);
    EXPECT_EQ(view.program().GetWindowCount(0), 0);
    ASSERT_EQ(prompter.shown().size(), 2u);
}

TEST_F(ViewTest, AGrownPagePushesItsNeighboursInTurn)
{
    // Page 1 starts inside page 0's new width; page 2 starts inside page 1's new place;
    // page 3 starts exactly at page 0's left edge and stays.
    loadPages({RECT{0, 0, 100, 100}, RECT{100, 0, 200, 100}, RECT{250, 0, 300, 100}, RECT{0, 100, 50, 150}});
    ASSERT_TRUE(view.ResizePage(0, 180, 100));
    const CProgramData& p = view.program();
    EXPECT_EQ(pageRect(p, 0), (RECT{0, 0, 180, 100}));
    EXPECT_EQ(pageRect(p, 1), (RECT{181, 0, 281, 100}));
    EXPECT_EQ(pageRect(p, 2), (RECT{282, 0, 332, 100}));
    EXPECT_EQ(pageRect(p, 3), (RECT{0, 100, 50, 150}));
    EXPECT_GE(output.size.width(), 333);
    EXPECT_FALSE(view.ResizePage(4, 10, 10));
    EXPECT_FALSE(view.ResizePage(-1, 10, 10));
}

TEST_F(ViewTest, ATallerPagePushesThePagesBelowIt)
{
    // Page 1 starts inside page 0's new height; page 2 lies beside page 0 and stays.
    loadPages({RECT{0, 0, 100, 100}, RECT{0, 100, 100, 150}, RECT{120, 50, 170, 90}});
    ASSERT_TRUE(view.ResizePage(0, 100, 160));
    const CProgramData& p = view.program();
    EXPECT_EQ(pageRect(p, 0), (RECT{0, 0, 100, 160}));
    EXPECT_EQ(pageRect(p, 1), (RECT{0, 161, 100, 211}));
    EXPECT_EQ(pageRect(p, 2), (RECT{120, 50, 170, 90}));
    EXPECT_GE(output.size.height(), 212);
}

// The view with the program's English texts, for what it tells the operator.
class ViewInEnglish : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/resources/Language/English.ini"),
                                m_dir.path() + QStringLiteral("/Language/English.ini")));
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        ASSERT_TRUE(m_catalog.loadLanguage(QStringLiteral("English")));
        LanguageCatalog::install(&m_catalog);
    }
    void TearDown() override
    {
        LanguageCatalog::install(nullptr);
        ViewTest::TearDown();
    }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
};

// A program file holds pages, and the output window grown around them at its place on the
// screen, within 16384 pixels of the origin. Adding pages one after another stops at the last
// page that keeps both within it: the next one is refused, named with the bound, and nothing
// changes. The farther right the output window lies, the fewer pages fit.
TEST_F(ViewInEnglish, AddedPagesStopWhereAProgramFileCouldNoLongerHoldThem)
{
    const struct
    {
        int originX;
        int pages; // the output window's right edge, origin + 150 * (pages - 1) + 151, within 16384
    } cases[] = {{0, 109}, {1000, 102}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.originX);
        view.discardProgram();
        output.size = QSize(400, 300);
        output.origin = QPoint(c.originX, 40);
        frame.refusals.clear();
        prompter.answerMessage(MessageAnswer::Ok);
        int count = 0;
        for (int i = 0; i < 200 && view.program().GetPageCount() == count; ++i) {
            ++count;
            view.AddPage(0);
        }
        ASSERT_EQ(view.program().GetPageCount(), c.pages);
        const int last = 150 * (c.pages - 1);
        EXPECT_EQ(pageRect(view.program(), c.pages - 1), (RECT{last, 0, last + 150, 150}));
        EXPECT_EQ(output.size, QSize(last + 151, 300)) << "the output window as the last page left it";
        EXPECT_EQ(view.tree().rowCount(), c.pages);
        EXPECT_EQ(view.selectedPage(), c.pages - 1);
        ASSERT_EQ(frame.refusals.size(), 1);
        const QString said = frame.refusals.front();
        EXPECT_TRUE(
            said.contains(GetLanguageString(QStringLiteral("IS_PAGE")) + QString::number(c.pages + 1)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("16384"))) << said.toStdString();
        EXPECT_EQ(prompter.shown().back().text, said) << "the operator asked: a box says it too";
    }
    // The second screen's page, beside a page that reaches past the middle, goes beyond too.
    output.origin = QPoint(0, 0);
    loadPages({RECT{8000, 0, 16000, 100}});
    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(view.AddSecondScreenPage());
    EXPECT_EQ(view.program().GetPageCount(), 1);
    EXPECT_TRUE(frame.refusals.back().contains(QStringLiteral("16000,0 - 24000,100")))
        << frame.refusals.back().toStdString();
}

// A page placed or grown pushes the pages it overlaps, and they push theirs: where a pushed
// page, or the output window grown for it, would go beyond what a program file holds, the
// placement is refused whole, every page and the output window staying as they were. A resize
// relayed by an outside sender is refused without a box (nobody may be there).
TEST_F(ViewInEnglish, APushThatWouldCarryAPageBeyondAProgramFileIsRefusedWhole)
{
    const struct
    {
        const char* name;
        std::vector<RECT> pages;
        QPoint origin;
        bool resize; // else page 0 moves to `to` and is placed
        RECT to;
        const char* said;
    } cases[] = {
        // Page 0 moved to 16000 pushes page 1 to 16301 - 16451.
        {"move pushes past the bound",
         {RECT{0, 0, 300, 150}, RECT{16133, 0, 16283, 150}},
         QPoint(0, 0),
         false,
         RECT{16000, 0, 16300, 150},
         "16301,0 - 16451,150"},
        // Page 0 grown to 300 pushes page 1, 16100 wide, to 301 - 16401.
        {"resize pushes past the bound",
         {RECT{0, 0, 150, 150}, RECT{151, 0, 16251, 150}},
         QPoint(0, 0),
         true,
         RECT{0, 0, 300, 150},
         "301,0 - 16401,150"},
        // Page 1 pushed down to 16300 fits, but not the output window 100 pixels lower.
        {"the output window grown for a pushed page",
         {RECT{0, 0, 150, 150}, RECT{0, 151, 150, 16151}},
         QPoint(0, 100),
         true,
         RECT{0, 0, 150, 300},
         "0,100 - 151,16402"},
        // The pushed page pushes the next one in turn, past the bound.
        {"a chain of pushes",
         {RECT{0, 0, 150, 150}, RECT{100, 0, 8100, 150}, RECT{8000, 0, 16200, 150}},
         QPoint(0, 0),
         true,
         RECT{0, 0, 200, 150},
         "8202,0 - 16402,150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        output.origin = c.origin;
        output.size = QSize(400, 300);
        CProgramData program;
        for (const RECT& r : c.pages)
            program.AddPage(0, r, 0x123456);
        view.loadProgram(program, 0, 0xFF0000, true);
        const QSize size = output.size;
        const std::size_t boxes = prompter.shown().size();
        frame.refusals.clear();
        if (c.resize) {
            EXPECT_FALSE(view.ResizePage(0, c.to.right - c.to.left, c.to.bottom - c.to.top));
        } else {
            PAGEINFO page;
            view.program().GetPage(page, 0);
            page.rcPage = c.to;
            view.editProgram().SetPage(page, 0);
            prompter.answerMessage(MessageAnswer::Ok);
            EXPECT_FALSE(view.MovePagesAside(0));
        }
        for (std::size_t p = 1; p < c.pages.size(); ++p)
            EXPECT_EQ(pageRect(view.program(), int(p)), c.pages[p]) << p;
        if (c.resize) {
            EXPECT_EQ(pageRect(view.program(), 0), c.pages[0]);
        }
        EXPECT_EQ(output.size, size);
        ASSERT_EQ(frame.refusals.size(), 1);
        EXPECT_TRUE(frame.refusals.front().contains(QLatin1String(c.said)))
            << frame.refusals.front().toStdString();
        EXPECT_EQ(prompter.shown().size() - boxes, c.resize ? 0u : 1u);
    }
    // Within the bound the same pushes go on as before.
    output.origin = QPoint(0, 0);
    loadPages({RECT{0, 0, 150, 150}, RECT{151, 0, 16000, 150}});
    ASSERT_TRUE(view.ResizePage(0, 300, 150));
    EXPECT_EQ(pageRect(view.program(), 1), (RECT{301, 0, 16150, 150}));
    EXPECT_EQ(output.size, QSize(16151, 151));
}

TEST_F(ViewTest, DeletingAsksFirst)
{
    view.AddPage(0);
    view.AddWindow(KindFile);
    prompter.answerMessage(MessageAnswer::No);
    view.DeleteSelected();
    EXPECT_EQ(view.program().GetWindowCount(0), 1);

    prompter.answerMessage(MessageAnswer::Yes);
    view.DeleteSelected();
    EXPECT_EQ(view.program().GetWindowCount(0), 0);
    EXPECT_EQ(view.selectedPage(), 0);
    EXPECT_EQ(view.selectedWindow(), -1);
    EXPECT_EQ(view.shownPanel(), 1);

    prompter.answerMessage(MessageAnswer::Yes);
    view.DeleteSelected();
    EXPECT_EQ(view.program().GetPageCount(), 0);
    EXPECT_EQ(view.tree().rowCount(), 0);
    EXPECT_EQ(view.selectedPage(), -1);
    EXPECT_EQ(view.shownPanel(), 0);
    EXPECT_TRUE(view.noPanel());
}

TEST_F(ViewTest, MovingUpKeepsTheMovedEntrySelected)
{
    view.AddPage(0);
    view.AddWindow(KindFile);
    view.AddWindow(KindWeather);
    view.AddPage(0);
    view.MoveSelectedUp();
    EXPECT_EQ(view.selectedPage(), 0);
    EXPECT_EQ(view.tree().item(1)->rowCount(), 2); // the old first page, with its windows
    EXPECT_EQ(pageRect(view.program(), 0), (RECT{150, 0, 300, 150}));

    view.SelectTreeItem(1, 1);
    view.MoveSelectedUp();
    EXPECT_EQ(view.selectedWindow(), 0);
    PLAYWINDOWINFO first;
    view.program().GetWindow(first, 1, 0);
    EXPECT_EQ(first.nKind, KindWeather);
    EXPECT_EQ(view.tree().item(1)->child(0)->text(), GetLanguageString(QStringLiteral("IS_WEATHER")));

    view.MoveSelectedUp(); // the first window stays
    EXPECT_EQ(view.selectedWindow(), 0);
}

TEST_F(ViewTest, SecondScreenPageOnlyBesideASinglePage)
{
    loadPages({RECT{0, 0, 128, 64}});
    EXPECT_TRUE(view.AddSecondScreenPage());
    EXPECT_EQ(pageRect(view.program(), 1), (RECT{128, 0, 256, 64}));
    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(view.AddSecondScreenPage());
    EXPECT_EQ(prompter.shown().back().text, QStringLiteral("当区域数量为1时才可以开启双屏模式!"));
    EXPECT_EQ(view.program().GetPageCount(), 2);
}

TEST_F(ViewTest, WindowMenuOffersNeitherTextNorStaticText)
{
    for (const auto& entry : CTaviscoView::WindowMenu())
        EXPECT_EQ(entry.enabled, entry.id != 32862 && entry.id != 32864) << entry.id;
}

TEST_F(ViewTest, PlayWithoutPagesDoesNothing)
{
    view.OnPlay();
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_FALSE(view.isPlaying());
}

TEST_F(ViewTest, PlayAndStopDriveEngineLibraryAndWindows)
{
    view.AddPage(0);
    view.AddWindow(KindSingleText);
    view.AddWindow(KindDateTime);
    frame.calls.clear();

    view.OnPlay();
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"start(0)", "layout(1)", "start(1)", "aside(1)", "layout(0)"}));
    EXPECT_TRUE(view.isPlaying());
    EXPECT_EQ(view.engine().Workers().size(), 2u);
    EXPECT_TRUE(output.topMost);
    EXPECT_FALSE(output.follow); // not dragged while playing
    EXPECT_EQ(output.tracker, RECT{});
    EXPECT_FALSE(view.IsCommandEnabled(CTaviscoView::ID_PLAY));
    EXPECT_TRUE(view.IsCommandEnabled(CTaviscoView::ID_STOP));
    EXPECT_TRUE(view.IsCommandEnabled(CTaviscoView::ID_PAUSE));

    // Play again restarts: the library sees 0 then 1.
    frame.calls.clear();
    view.OnPlay();
    EXPECT_EQ(frame.calls.front(), "start(0)");
    EXPECT_EQ(frame.calls[2], "start(1)");
    EXPECT_EQ(view.engine().Workers().size(), 2u);

    frame.calls.clear();
    view.OnStop();
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"start(0)", "layout(1)"}));
    EXPECT_FALSE(view.engine().IsPlaying());
    EXPECT_FALSE(output.topMost);
    EXPECT_TRUE(output.follow);
    EXPECT_EQ(output.tracker, windowRect(view.program(), 0, 1)); // the selection's frame is back
    EXPECT_GE(output.stops, 1);
    EXPECT_TRUE(view.IsCommandEnabled(CTaviscoView::ID_PLAY));
    EXPECT_FALSE(view.IsCommandEnabled(CTaviscoView::ID_STOP));
}

TEST_F(ViewTest, PauseNeedsAPlayList)
{
    view.AddPage(0);
    view.AddWindow(KindSingleText);
    view.OnPlay();
    view.OnPause();
    EXPECT_TRUE(view.isRunning());
    frame.playLists = 1;
    view.OnPause();
    EXPECT_FALSE(view.isRunning());
    EXPECT_TRUE(view.IsCommandEnabled(CTaviscoView::ID_PLAY));
    EXPECT_TRUE(view.engine().IsPlaying()); // the workers go on
}

TEST_F(ViewTest, StopOnCloseLeavesTheLibraryAlone)
{
    view.AddPage(0);
    view.AddWindow(KindSingleText);
    view.OnPlay();
    frame.calls.clear();
    view.StopOnClose();
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"layout(1)"}));
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(view.engine().IsPlaying());
    EXPECT_TRUE(view.drawPages());
}

TEST_F(ViewTest, LoadingShowsTheProgramInTheTree)
{
    CProgramData program;
    program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    program.AddWindow(0, KindDateTime, RECT{0, 0, 32, 32});
    view.loadProgram(program, 0x00FF00, 0x0000FF, false);
    EXPECT_EQ(output.back, 0x00FF00u);
    EXPECT_EQ(output.trackerColour, 0x0000FFu);
    ASSERT_EQ(view.tree().rowCount(), 1);
    EXPECT_EQ(view.tree().item(0)->rowCount(), 1);
    EXPECT_EQ(view.selectedPage(), 0);

    view.discardProgram();
    EXPECT_EQ(view.program().GetPageCount(), 0);
    EXPECT_EQ(view.tree().rowCount(), 0);
}

TEST_F(ViewTest, RenamingInTheTreeRenamesTheProgramsPageAndWindow)
{
    view.AddPage(0);
    view.AddWindow(KindDateTime);
    view.AddWindow(KindFile);
    QStandardItemModel& tree = view.tree();
    const QModelIndex page = tree.index(0, 0);
    // The tree's in-place editor commits through setData, as here.
    ASSERT_TRUE(tree.setData(page, QStringLiteral("Lobby")));
    ASSERT_TRUE(tree.setData(tree.index(1, 0, page), QStringLiteral("Prices")));

    const CProgramData& p = view.program();
    PAGEINFO pageInfo;
    p.GetPage(pageInfo, 0);
    EXPECT_EQ(pageInfo.strName, QStringLiteral("Lobby"));
    PLAYWINDOWINFO first;
    PLAYWINDOWINFO second;
    p.GetWindow(first, 0, 0);
    p.GetWindow(second, 0, 1);
    EXPECT_EQ(second.strName, QStringLiteral("Prices"));
    const QString firstName = first.strName;

    // Moving a window up swaps the labels and leaves both names as they were.
    view.SelectTreeItem(0, 1);
    view.MoveSelectedUp();
    p.GetWindow(first, 0, 0);
    p.GetWindow(second, 0, 1);
    EXPECT_EQ(first.strName, QStringLiteral("Prices"));
    EXPECT_EQ(second.strName, firstName);
    EXPECT_EQ(tree.index(0, 0, page).data().toString(), QStringLiteral("Prices"));

    // An emptied label clears the name and shows the default label again.
    ASSERT_TRUE(tree.setData(tree.index(0, 0, page), QString()));
    p.GetWindow(first, 0, 0);
    EXPECT_TRUE(first.strName.isEmpty());
    EXPECT_FALSE(tree.index(0, 0, page).data().toString().isEmpty());
}

TEST_F(ViewTest, ALoadedProgramGrowsTheOutputWindowToShowEveryPage)
{
    // The output window comes back at its stored size, smaller than the program's pages.
    output.size = QSize(300, 200);
    CProgramData program;
    program.AddPage(0, RECT{0, 0, 150, 150}, 0);
    program.AddPage(0, RECT{1600, 0, 1750, 150}, 0);
    program.AddPage(0, RECT{0, 150, 150, 420}, 0);
    view.loadProgram(program, 0, 0xFF0000, false);
    EXPECT_EQ(output.size, QSize(1750, 420));

    // A window larger than the pages keeps its size.
    output.size = QSize(2000, 1000);
    view.loadProgram(program, 0, 0xFF0000, false);
    EXPECT_EQ(output.size, QSize(2000, 1000));
}

TEST_F(ViewTest, InsertPlayWhileIdleStartsPlayThenSwitchesEveryWindow)
{
    view.AddPage(0);
    view.AddWindow(KindSingleText);
    view.AddWindow(KindFile); // no items of its own
    // A bit per window that played the insert file. The workers outlive this test's body (the
    // fixture stops them), so they share the bits rather than point into this frame.
    const auto inserted = std::make_shared<std::atomic<unsigned>>(0u);
    view.engine().SetItemObserver([inserted](const CEngineItem::PlayedItem& item) {
        if (item.insert)
            *inserted |= 1u << item.window;
    });
    view.InsertPlay(QStringLiteral("/none/insert.eff"));
    EXPECT_TRUE(view.isPlaying());
    QDeadlineTimer deadline(20000);
    while (inserted->load() != 3u && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(inserted->load(), 3u) << "both windows play the insert file";
}

TEST_F(ViewTest, DoubleScreenModeStaysOnlyWithTwoPages)
{
    QTemporaryDir options;
    OptionStore::setFolder(options.path());
    for (int pages : {1, 2, 3}) {
        CRWRegistry::SetDoubleScreenMode(1);
        view.discardProgram();
        for (int p = 0; p < pages; ++p)
            view.AddPage(0);
        view.AfterAutoProgramLoad();
        DWORD mode = 0;
        CRWRegistry::GetDoubleScreenMode(mode);
        EXPECT_EQ(mode, pages == 2 ? 1u : 0u) << pages;
    }
    OptionStore::setFolder(QString());
}

} // namespace
