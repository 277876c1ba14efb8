#include "AppPaths.h"
#include "CMainFrame.h"
#include "CMainFrameFactory.h"
#include "CMyStatusBar.h"
#include "CProgramPageDlg.h"
#include "CSetSingleColorDlg.h"
#include "CTestChlAutoDlg.h"
#include "ChildWnd.h"
#include "FrameOutput.h"
#include "FrameTestSupport.h"
#include "LanguageCatalog.h"
#include "LedTestCommands.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "TaviscoView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>

#include <map>

namespace {

class MainFrameWindow : public FrameFixture
{
protected:
    // The main window on the fixture's folder, created as start-up creates it.
    CMainFrame& createFrame()
    {
        start(false);
        m_main = std::make_unique<CMainFrame>(*m_app, *m_app->document(), *m_prompter);
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
        EXPECT_TRUE(m_main->OnCreate());
        return *m_main;
    }
    void TearDown() override
    {
        m_main.reset();
        FrameFixture::TearDown();
    }

    std::unique_ptr<CMainFrame> m_main;
};

TEST_F(MainFrameWindow, FileMenuIsTranslatedAndCloseWritesTheAutomaticProgram)
{
    start(false);
    CMainFrame frame(*m_app, *m_app->document(), *m_prompter);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Corvane LED display control"));
    m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    ASSERT_TRUE(frame.OnCreate());

    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 9); // File, Control, Set, Tools, DMX, Test, Effect, Language, Help
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    const QList<QAction*> items = menus[0]->menu()->actions();
    QStringList texts;
    for (QAction* item : items) {
        if (!item->isSeparator())
            texts << item->text();
    }
    EXPECT_EQ(texts.size(), 7);
    EXPECT_FALSE(texts.contains(QStringLiteral("Not found"))) << texts.join(QLatin1Char('|')).toStdString();
    // Created with the company text, named "Corvane" by the view's first update.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Corvane"));

    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    EXPECT_EQ(trace().last(), QStringLiteral("SaveData 1"));
}

TEST_F(MainFrameWindow, TestMenusStartAndStopTheTests)
{
    CMainFrame& frame = createFrame();
    std::map<int, QAction*> items;
    for (QAction* menu : frame.menuBar()->actions().mid(5, 2)) { // TEST and EFFECT
        EXPECT_NE(menu->text(), QStringLiteral("Not found"));
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_NE(item->text(), QStringLiteral("Not found")) << item->data().toInt();
            items[item->data().toInt()] = item;
        }
    }
    for (const LedTestCommands::Item& item : LedTestCommands::kItems)
        ASSERT_EQ(items.count(item.id), 1u) << item.id;

    CLedTestStc* control = frame.controller().output()->testControl();
    ASSERT_NE(control, nullptr);
    items.at(LedTestCommands::IDC_TESTSINGLECOLOR_PLAY)->trigger();
    CSetSingleColorDlg* single = frame.testDialogs().singleColour();
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->backBuffer().colourAt(0, 0), 0x0000FFu);
    single->close();
    EXPECT_FALSE(control->isVisible());

    m_prompter->answerMessage(MessageAnswer::Ok); // no chl.cfg: nothing to test, said so
    items.at(LedTestCommands::IDC_TEST_CHL_AUTO)->trigger();
    EXPECT_TRUE(frame.controller().testState().m_bAutoTest);
    frame.testDialogs().channelAuto()->close();
    EXPECT_FALSE(frame.controller().testState().m_bAutoTest);

    frame.show();
    EXPECT_TRUE(frame.close());
}

TEST_F(MainFrameWindow, WelcomeTimerClosesOnlyADialogWithTheTitle)
{
    start(false);
    CMainFrame frame(*m_app, *m_app->document(), *m_prompter);
    QDialog welcome;
    welcome.setWindowTitle(QStringLiteral("Corvane"));
    welcome.show();
    frame.setWindowTitle(QStringLiteral("Corvane"));
    frame.show();
    frame.closeWindowTitled(QStringLiteral("Corvane"));
    EXPECT_FALSE(welcome.isVisible());
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrameWindow, CompactModeHidesTheStatusBar)
{
    CMainFrame& frame = createFrame();
    frame.show();
    frame.controller().ShowFullFrame(false);
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.size(), QSize(500, 85));
    frame.controller().ShowFullFrame(true);
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.size(), QSize(595, 468));
    m_app->bDaliyMode = 1;
}

// A program of one page of `width` x `height` holding a text window, saved at `path`.
void saveProgram(const QString& path, int width, int height, TimerSection section = TimerSection::Saved)
{
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 200, 200};
    data.program.AddPage(0, RECT{0, 0, width, height}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 16, 16});
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(path, data, section, form));
}

int firstPageWidth(const CProgramData& program)
{
    if (program.GetPageCount() == 0)
        return 0;
    PAGEINFO page;
    program.GetPage(page, 0);
    return page.rcPage.right - page.rcPage.left;
}

// A run the program started again itself comes back with the program of the run before: from
// auto.pro, named after its file and still changed, or, when auto.pro could not keep it, from
// that file; the program the command line names is opened only by a start of the operator's.
// Where auto.pro cannot be read, the operator is told which file the program is opened from.
TEST_F(MainFrameWindow, ARunStartedAgainComesBackWithTheProgramOfTheRunBefore)
{
    const QString started = m_dir->path() + QStringLiteral("/show3.pro");
    const QString worked = m_dir->path() + QStringLiteral("/show2.pro");
    saveProgram(started, 30, 30);
    saveProgram(worked, 20, 20);
    const QStringList fromAutoProgram{QStringLiteral("--resume"),
                                      QStringLiteral("--resume-program=") + worked,
                                      QStringLiteral("--resume-unsaved")};
    const QStringList fromItsFile{QStringLiteral("--resume-program=") + worked};
    const struct
    {
        const char* name;
        QStringList options;
        bool autoProgramReadable;
        int width;
        QString path;
        bool changed;
    } cases[] = {
        {"the operator's start", {}, true, 30, started, false},
        {"back from auto.pro", fromAutoProgram, true, 10, worked, true},
        {"back from its file", fromItsFile, true, 20, worked, false},
        {"the operator's start, auto.pro unreadable", {}, false, 30, started, false},
        {"back from its file, auto.pro unreadable", fromItsFile, false, 20, worked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString autoProgram = folder() + QStringLiteral("auto.pro");
        if (c.autoProgramReadable)
            saveProgram(autoProgram, 10, 10, TimerSection::Automatic);
        else
            writeFile(autoProgram, "not a program");
        start(false);
        m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
        if (!c.autoProgramReadable)
            m_prompter->answerMessage(MessageAnswer::Ok); // the box about auto.pro
        CMainFrameFactory factory(*m_prompter);
        std::unique_ptr<::MainFrameWindow> window =
            factory.create(*m_app, *m_app->document(), QStringList{started} + c.options);
        auto* frame = dynamic_cast<CMainFrame*>(window.get());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(firstPageWidth(frame->view().program()), c.width);
        EXPECT_EQ(frame->controller().files().programPath(), c.path);
        EXPECT_EQ(frame->controller().files().isProgramChanged(), c.changed);
        if (!c.autoProgramReadable) {
            const QString said = m_prompter->shown().back().text;
            EXPECT_TRUE(said.contains(c.path))
                << "not told where the program comes from: " << said.toStdString();
            const QString startsEmpty =
                GetLanguageString(QStringLiteral("IS_AUTOPRO_KEPT_ASIDE")).section(QStringLiteral("%2"), 1);
            EXPECT_FALSE(said.contains(startsEmpty)) << said.toStdString();
        }
        m_app->m_bSelfClose = 1;
        frame->close();
        window.reset();
        stop();
        for (const QString& aside : QDir(folder()).entryList({QStringLiteral("auto.pro?*")}))
            QFile::remove(folder() + aside);
    }
}

// Daily mode comes with the frame hidden in the tray. Where the desktop has no tray, neither
// the start minimised nor a minimise turns it on: the frame stays shown and its close keeps
// the program.
TEST_F(MainFrameWindow, WithoutATrayTheFrameStaysShownAndItsCloseKeepsTheProgram)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    CMainFrame& frame = createFrame();
    frame.show();
    m_app->bAutoMini = 1;
    frame.controller().OnTimer(FrameController::TimerTray);
    EXPECT_TRUE(frame.isVisible());
    frame.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_app->bDaliyMode, 0);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    EXPECT_EQ(trace().last(), QStringLiteral("SaveData 1"));
}

// A text page whose file is gone plays as nothing, and the operator is told its name in a
// notice that keeps nothing waiting; no file is made for it.
TEST_F(MainFrameWindow, PlayTellsTheNamesOfMissingTextPageFiles)
{
    CMainFrame& frame = createFrame();
    frame.show();
    const QString key = QStringLiteral("5e1f0c3a9b7d4e2f8a6c1b3d5f7e9a0c");
    ProgramFileData data;
    data.program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
    data.program.AddItem(0, 0, KindText, QStringLiteral("page"));
    PlayItemRef page;
    data.program.GetItem(page, 0, 0, 0);
    page->edit([&](PLAYITEMINFO& item) { item.strReserved = key; });
    frame.view().loadProgram(std::move(data.program), 0, 0xFF0000, false);
    const QString pageFile = QStringLiteral("_page-") + key + QStringLiteral(".rtf");

    frame.view().OnPlay();
    QMessageBox* notice = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            notice = box;
    ASSERT_NE(notice, nullptr) << "the operator was not told";
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->text().contains(pageFile)) << notice->text().toStdString();
    EXPECT_TRUE(frame.view().isPlaying());
    frame.view().OnStop();
    EXPECT_FALSE(QFile::exists(GetAppDirectory() + pageFile));
    m_app->m_bSelfClose = 1;
    m_app->bDaliyMode = 1;
    frame.close();
}

// The page panel takes only a position at which the program, the output window grown around
// the page included, can still be saved: a page typed far off is refused as it is typed, and
// the program is saved at the farthest position the panel takes.
TEST_F(MainFrameWindow, ThePagePanelTakesOnlyPositionsAtWhichTheProgramCanBeSaved)
{
    CMainFrame& frame = createFrame();
    frame.show();
    frame.view().AddPage(0);
    frame.view().SelectTreeItem(0, -1);
    auto* panel = frame.findChild<CProgramPageDlg*>();
    ASSERT_NE(panel, nullptr);
    QLineEdit* x = panel->control<QLineEdit>(CProgramPageDlg::IDC_X);
    const auto typeX = [x](const QString& text) {
        x->selectAll();
        QTest::keyClicks(x, text);
        QCoreApplication::processEvents();
        return x->text();
    };
    EXPECT_EQ(typeX(QStringLiteral("20000")), QStringLiteral("2000"));
    PAGEINFO page;
    frame.view().program().GetPage(page, 0);
    const int width = page.rcPage.right - page.rcPage.left;
    // The output window grows to one pixel past the page; its right edge then lies at 16384.
    const int farthest = 16384 - 1 - std::max(frame.output().geometry().x(), 0) - width;
    const QString beyond = QString::number(farthest + 1);
    EXPECT_EQ(typeX(beyond), beyond.chopped(1)) << "its last digit is refused";
    EXPECT_EQ(typeX(QString::number(farthest)), QString::number(farthest));
    m_prompter->answerSaveFile(m_dir->path() + QStringLiteral("/far.pro"));
    EXPECT_TRUE(frame.controller().files().OnProgremSave());
    EXPECT_EQ(m_prompter->unansweredCount(), 0u);
    m_app->bDaliyMode = 1; // the close leaves auto.pro alone
}

RECT pageAt(const CProgramData& program, int page)
{
    PAGEINFO info;
    program.GetPage(info, page);
    return info.rcPage;
}

// A page resize an outside sender relays that would push another page beyond what a program
// file holds is refused: the sender gets -1, the program and the output window stay as they
// were, the status bar names the page and the bound, and the close keeps the program.
TEST_F(MainFrameWindow, ARelayedResizeThatWouldPushAPageBeyondAProgramFileIsRefused)
{
    CMainFrame& frame = createFrame(); // its language names the pages
    frame.show();
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 16252, 151};
    data.program.AddPage(0, RECT{0, 0, 150, 150}, 0);
    data.program.AddPage(0, RECT{151, 0, 16251, 150}, 0);
    const QString path = m_dir->path() + QStringLiteral("/wide.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(path, data, TimerSection::Saved, form));
    ASSERT_TRUE(frame.controller().files().OpenProgramFile(path));

    // Lower: nothing moves, and the output window takes the page's size.
    EXPECT_EQ(relay(0x4D2, 0, 150 << 16 | 140)->result, 0);
    EXPECT_EQ(pageAt(frame.view().program(), 0), (RECT{0, 0, 150, 140}));
    const QRect output = frame.output().geometry();
    // Wider: page 1 would go to 301 - 16401.
    EXPECT_EQ(relay(0x4D2, 0, 300 << 16 | 150)->result, -1);
    EXPECT_EQ(pageAt(frame.view().program(), 0), (RECT{0, 0, 150, 140}));
    EXPECT_EQ(pageAt(frame.view().program(), 1), (RECT{151, 0, 16251, 150}));
    EXPECT_EQ(frame.output().geometry(), output);
    const QString said = static_cast<CMyStatusBar*>(frame.statusBar())->paneText(0);
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("Page2 would lie at 301,0 - 16401,150, beyond the 16384 x 16384")))
        << said.toStdString();
    EXPECT_EQ(m_prompter->unansweredCount(), 0u) << "no box for an outside sender";

    m_prompter->answerMessage(MessageAnswer::No); // the save question
    EXPECT_TRUE(frame.close());
    int mark = 0;
    const ProgramFile::Load kept =
        ProgramFile::Open(folder() + QStringLiteral("auto.pro"), TimerSection::Automatic, mark);
    ASSERT_EQ(kept.status, ProgramFile::Status::Loaded) << kept.error.toStdString();
    EXPECT_EQ(pageAt(kept.data.program, 0), (RECT{0, 0, 150, 140}));
    EXPECT_EQ(pageAt(kept.data.program, 1), (RECT{151, 0, 16251, 150}));
}

} // namespace
